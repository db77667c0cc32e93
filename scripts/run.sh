#!/usr/bin/env bash
# Installs what is missing, builds, starts a virtual unit unless a real one is
# attached, and opens vsadjust (or the program named as the first argument:
# vsupdate). The virtual unit stops when the program ends.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target vsadjust vsupdate zova3 zova3-sim

program=${1:-vsadjust}
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "$program: no display to show its window on (DISPLAY and WAYLAND_DISPLAY are not set)" >&2
  exit 1
fi

# The units the programs accept, as HID_ID ends them: ":0000VVVV:0000PPPP".
mapfile -t accepted < <(awk '/^[0-9A-Fa-f]/ { printf ":0000%s:0000%s\n", toupper($1), toupper($2) }' \
  devicelink/accepted_units.list)
real_unit=no
for node in /sys/class/hidraw/hidraw*; do
  [[ -e "$node" ]] || continue
  ids=$(grep -ho 'HID_ID=[0-9A-Fa-f:]*' "$node/device/uevent" 2>/dev/null || true)
  for unit in "${accepted[@]}"; do
    [[ -n $ids && ${ids^^} == *"$unit" ]] && real_unit=yes
  done
done

# Qt wants a runtime folder of the user's own (a root shell under Xvfb has
# none, and Qt warns about it); the virtual unit's socket goes there too.
runtime_dir=
if [[ -z ${XDG_RUNTIME_DIR:-} ]]; then
  runtime_dir=$(mktemp -d "${TMPDIR:-/tmp}/zova3-run.XXXXXX")
  chmod 0700 "$runtime_dir"
  export XDG_RUNTIME_DIR=$runtime_dir
fi

sim_pid=
# The virtual unit may have ended already (the signal that ended the program
# reaches it too): nothing in the trap may stop it before the folder goes.
trap '[[ -z $sim_pid ]] || { kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; }
      [[ -z $runtime_dir ]] || rm -rf "$runtime_dir"' EXIT
if [[ $real_unit == no ]]; then
  build/sim/zova3-sim &
  sim_pid=$!
  # The start-up check looks for the unit at once: wait until the socket is there.
  sock_dir=${XDG_RUNTIME_DIR:+$XDG_RUNTIME_DIR/zova3}
  sock_dir=${sock_dir:-/tmp/zova3-$(id -u)}
  for _ in $(seq 50); do [[ -S "$sock_dir/zova3-sim.sock" ]] && break; sleep 0.1; done
fi

status=0
case "$program" in
  vsadjust) build/adjust/vsadjust || status=$? ;;
  vsupdate) build/update/vsupdate || status=$? ;;
  *) echo "unknown program: $program (vsadjust or vsupdate)" >&2; status=2 ;;
esac
exit "$status"
