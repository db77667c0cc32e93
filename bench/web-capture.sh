#!/bin/sh
# A 640 x 480 capture in the page beside zova3's, both on a paced virtual
# unit (bench/web_capture.js says what each figure holds). Builds the page and
# the virtual unit's model first, as the browser tests do; zova3 and
# zova3-sim come from a native build.
# Usage: bench/web-capture.sh [BUILD_DIR] [runs]   (BUILD_DIR: a native build, default build)
set -eu
src=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$src/build}
runs=${2:-3}
out=$build/tests/web/out
sh "$src/tests/web/build.sh" "$src" "$out"
export NODE_PATH=/usr/share/nodejs
exec node "$src/bench/web_capture.js" "$out/site" "$out/unit-model.js" "$build/cli/zova3" "$build/sim/zova3-sim" "$runs"
