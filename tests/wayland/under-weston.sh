#!/bin/sh
# Runs a test program as a client of a headless weston of its own, in a
# private runtime folder, and stops the compositor afterwards. Without weston
# the program runs anyway and its tests skip, saying why.
set -u
# The display libraries that a real server brings in (and unloads at exit)
# keep allocations of their own that a sanitized build cannot attribute; leaks
# of the programs themselves are checked by every other test.
case "${ASAN_OPTIONS:-}" in
  *detect_leaks=1*) export ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0" ;;
esac
if ! command -v weston >/dev/null 2>&1; then
  ZOVA_NO_WESTON=1 QT_QPA_PLATFORM=offscreen exec "$@"
fi
# A small-screen test program gets a screen of a netbook's size.
case "$(basename "$1")" in
  *small_screen*) screen=1024x600 ;;
  *) screen=1024x640 ;;
esac
runtime=$(mktemp -d)
chmod 700 "$runtime"
socket=zova-test-$$
XDG_RUNTIME_DIR=$runtime weston --backend=headless-backend.so --socket="$socket" --idle-time=0 \
  --width="${screen%x*}" --height="${screen#*x}" \
  >"$runtime/weston.log" 2>&1 &
weston_pid=$!
stop() {
  kill "$weston_pid" 2>/dev/null
  wait "$weston_pid" 2>/dev/null
  rm -rf "$runtime"
}
trap stop EXIT INT TERM
for _ in $(seq 100); do
  [ -S "$runtime/$socket" ] && break
  sleep 0.05
done
if [ ! -S "$runtime/$socket" ]; then
  echo "weston did not start:" >&2
  cat "$runtime/weston.log" >&2
  exit 1
fi
XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland "$@"
