#!/usr/bin/env bash
# Records the traces under tests/traces again against zova3-sim: each is one
# zova3 command run with --record from the source folder, so that the paths
# in its header hold in the scratch folder the tests replay it in.
#   scripts/record-traces.sh [BUILD_DIR]   (default: build)
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$src/build}" && pwd)
sim=$build/sim/zova3-sim
zova3=$build/cli/zova3
out=$src/tests/traces
runtime=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$runtime"' EXIT
mkdir -m 700 "$runtime/zova3"
socket=$runtime/zova3/record.sock
export XDG_RUNTIME_DIR=$runtime
unset ZOVA3_RECORD ZOVA3_DEVICE

# Starts zova3-sim with the given options, its frames traced into $runtime/sim.out.
start_sim() {
  rm -f "$runtime/sim.out"
  "$sim" --socket "$socket" --trace "$@" >"$runtime/sim.out" 2>&1 &
  sim_pid=$!
  until grep -q serving "$runtime/sim.out" 2>/dev/null; do sleep 0.05; done
}
stop_sim() {
  kill "$sim_pid" 2>/dev/null || true
  wait "$sim_pid" 2>/dev/null || true
}
# record NAME SIM_OPTIONS... -- ZOVA3_WORDS...
record() {
  local name=$1
  shift
  local options=()
  while [ "$1" != -- ]; do options+=("$1"); shift; done
  shift
  start_sim "${options[@]}"
  (cd "$src" && "$zova3" --record "$out/$name.jsonl" --device "$socket" "$@") || true
  stop_sim
  echo "$name: $(grep -c '"e":"out"' "$out/$name.jsonl") output reports"
}

scratch=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$runtime" "$scratch"' EXIT

record remote_keys -- key status video2 menu
record timing_set -- timing set h2pos=100
record timing_load -- timing load tests/traces/files/timing.bin
record capture --picture-size 121x91 -- capture -o picture.bmp
rm -f "$src/picture.bmp"
record update_small --flash-polls 2 -- update tests/traces/files/small.z3b

# An update during which the unit is pulled out: zova3-sim is killed once it
# has taken 40 frames.
start_sim
(cd "$src" && "$zova3" --record "$out/update_lost.jsonl" --device "$socket" update tests/traces/files/small.z3b) &
zova3_pid=$!
until [ "$(grep -c . "$runtime/sim.out")" -gt 40 ]; do sleep 0.001; done
kill -9 "$sim_pid"
wait "$zova3_pid" || true
echo "update_lost: $(grep -c '"e":"out"' "$out/update_lost.jsonl") output reports, $(grep -c '"e":"lost"' "$out/update_lost.jsonl") lost"
