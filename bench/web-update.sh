#!/bin/sh
# The page's firmware update of the example package beside zova3's, on the
# same paced virtual unit, in a tab in front and in a hidden one
# (bench/web_update.js says what each figure holds). Builds the page and the
# virtual unit's model first, as the browser tests do.
# Usage: bench/web-update.sh [BUILD_DIR]   (BUILD_DIR: a native build with zova3 and zova3-sim, default build)
set -eu
src=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$src/build}
out=$build/tests/web/out
sh "$src/tests/web/build.sh" "$src" "$out"
export NODE_PATH=/usr/share/nodejs
exec node "$src/bench/web_update.js" "$out/site" "$out/unit-model.js" "$build/cli/zova3" "$build/sim/zova3-sim" \
    "$src/examples"
