#!/bin/sh
# The page's per-exchange cost in the browser beside the native one, and the
# size of the built page folder (bench/web_exchange.js says what each figure
# holds). Builds the page and the virtual unit's model first, as the browser
# tests do.
# Usage: bench/web-exchange.sh [BUILD_DIR] [count]   (BUILD_DIR: a native build, default build)
set -eu
src=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$src/build}
count=${2:-2000}
out=$build/tests/web/out
sh "$src/tests/web/build.sh" "$src" "$out"
# The link's exchange compiled as the page is, in the model's emscripten build.
export NODE_PATH=/usr/share/nodejs
cmake --build "$out/model-build" --target wasm-exchange >>"$out/model-build.log" 2>&1 ||
    { tail -40 "$out/model-build.log" >&2; exit 1; }
exec node "$src/bench/web_exchange.js" "$out/site" "$out/unit-model.js" \
    "$build/bench/bench_exchange" "$count" "$out/model-build/bench/wasm-exchange.js"
