#!/usr/bin/env bash
# Takes the screenshots in docs/screenshots/: all six windows, in Japanese and
# in English (NAME-en.png), drawn on an X
# server without a screen (Xvfb) against the virtual unit, with the fonts the
# run command installs. Installs Xvfb when it is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
if ! command -v Xvfb >/dev/null; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends xvfb >/dev/null
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target zova3-sim window_shots

source scripts/xvfb-session.sh

# A unit of its own, in a runtime folder of its own, with a flash of its own.
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
build/sim/zova3-sim --flash "$work/flash.bin" >/dev/null &
pids+=($!)

start_xvfb
for _ in $(seq 50); do [[ -S "$XDG_RUNTIME_DIR/zova3/zova3-sim.sock" ]] && break; sleep 0.1; done

mkdir -p docs/screenshots
for lang in "LC_ALL=C.UTF-8" "LANG=en_US.UTF-8 LANGUAGE=en"; do
  # shellcheck disable=SC2086 # each word of $lang is one setting
  env -u LANGUAGE -u LC_ALL -u LC_MESSAGES -u LANG $lang DISPLAY=$display QT_QPA_PLATFORM=xcb \
    build/tools/window_shots docs/screenshots "$PWD/examples/example.z3b"
done
