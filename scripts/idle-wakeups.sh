#!/usr/bin/env bash
# Counts how often an idle vsadjust and vsupdate wake up: each is started
# without a unit (waiting for one to be plugged in) and then against a
# virtual unit, left alone for a moment to settle, and then watched
# for a number of seconds (default 10). Prints the context switches of all the
# program's threads (every wake-up from a blocking wait is one) and, where
# strace is installed, the poll calls of its threads over a second period.
#
#   scripts/idle-wakeups.sh [seconds]      (after building vsadjust vsupdate zova3-sim)
#
# The windows run on the offscreen platform unless QT_QPA_PLATFORM is set;
# run under xvfb-run (with QT_QPA_PLATFORM=xcb) to count a real X connection.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-10}
build=${BUILD_DIR:-build}
for program in "$build/adjust/vsadjust" "$build/update/vsupdate" "$build/sim/zova3-sim"; do
  [[ -x $program ]] || { echo "idle-wakeups: $program is not built" >&2; exit 1; }
done
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

runtime=$(mktemp -d)
chmod 700 "$runtime"
export XDG_RUNTIME_DIR=$runtime
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$runtime"
}
trap cleanup EXIT

# The sum of voluntary and involuntary context switches over the process's threads.
switches() {
  local total=0 n
  for status in /proc/"$1"/task/*/status; do
    n=$(awk '/ctxt_switches/ { s += $2 } END { print s + 0 }' "$status" 2>/dev/null || echo 0)
    total=$((total + n))
  done
  echo "$total"
}

measure() {
  local name=$1 binary=$2 pid before after polls=""
  "$binary" >/dev/null 2>&1 &
  pid=$!
  pids+=("$pid")
  sleep 2  # start-up: recognition, first paint
  # A program that died counts no wake-ups: that is no figure.
  kill -0 "$pid" 2>/dev/null || { echo "idle-wakeups: $name ended at start-up" >&2; exit 1; }
  before=$(switches "$pid")
  sleep "$seconds"
  after=$(switches "$pid")
  kill -0 "$pid" 2>/dev/null || { echo "idle-wakeups: $name ended while watched" >&2; exit 1; }
  # A second period under strace (which adds switches of its own, so it is
  # not counted in the first figure).
  if command -v strace >/dev/null && strace -V >/dev/null 2>&1; then
    local log
    log=$(mktemp)
    timeout -s INT "$seconds" strace -f -c -e trace=poll,ppoll -o "$log" -p "$pid" >/dev/null 2>&1 || true
    polls=$(awk '$NF ~ /^p?poll$/ { s += $4 } END { print s + 0 }' "$log")
    polls=", $polls poll calls in the next ${seconds}s"
    rm -f "$log"
  fi
  printf '%-18s %6d wake-ups in %ss (%.1f/s)%s\n' "$name" $((after - before)) "$seconds" \
    "$(echo "($after - $before) / $seconds" | bc -l)" "$polls"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

# Without a unit the windows wait for one to be plugged in: that wait, too,
# must not wake them.
measure "vsadjust (no unit)" "$build/adjust/vsadjust"
measure "vsupdate (no unit)" "$build/update/vsupdate"

"$build/sim/zova3-sim" >/dev/null &
pids+=($!)
for _ in $(seq 50); do [[ -S $runtime/zova3/zova3-sim.sock ]] && break; sleep 0.1; done

measure vsadjust "$build/adjust/vsadjust"
measure vsupdate "$build/update/vsupdate"
