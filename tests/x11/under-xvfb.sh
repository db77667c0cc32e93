#!/bin/bash
# Runs a test program on an Xvfb server of its own and stops the server
# afterwards. Without Xvfb or xdotool the program runs anyway and its tests
# skip, saying why.
set -u
# The display libraries that a real server brings in (and unloads at exit)
# keep allocations of their own that a sanitized build cannot attribute; leaks
# of the programs themselves are checked by every other test.
case "${ASAN_OPTIONS:-}" in
  *detect_leaks=1*) export ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0" ;;
esac
if ! command -v Xvfb >/dev/null 2>&1 || ! command -v xdotool >/dev/null 2>&1; then
  ZOVA_NO_XVFB=1 QT_QPA_PLATFORM=offscreen exec "$@"
fi
# A test program named for openbox runs under it, as a desktop's windows do.
window_manager=
case "$(basename "$1")" in
  *openbox*)
    window_manager=openbox
    if ! command -v openbox >/dev/null 2>&1 || ! command -v xprop >/dev/null 2>&1; then
      ZOVA_NO_OPENBOX=1 QT_QPA_PLATFORM=offscreen exec "$@"
    fi
    ;;
esac
# A small-screen test program gets a screen of a netbook's size.
case "$(basename "$1")" in
  *small_screen*) screen=1024x600 ;;
  *) screen=1280x1024 ;;
esac
work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
wm_pid=
stop() {
  [[ -n $wm_pid ]] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
  kill "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap stop EXIT INT TERM
for _ in $(seq 100); do
  [[ -s $work/display ]] && break
  sleep 0.05
done
if [[ ! -s $work/display ]]; then
  echo "Xvfb did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
DISPLAY=:$(head -n1 "$work/display")
export DISPLAY
if [[ -n $window_manager ]]; then
  openbox --sm-disable >"$work/wm.log" 2>&1 &
  wm_pid=$!
  # Ready once it tells the work area, which it does last as it starts.
  for _ in $(seq 100); do
    xprop -root _NET_WORKAREA 2>/dev/null | grep -q CARDINAL && break
    sleep 0.05
  done
fi
QT_QPA_PLATFORM=xcb "$@"
