#!/bin/sh
# Builds what the browser tests drive into OUT: the page (OUT/site, by
# scripts/web.sh) and the virtual unit's model in WebAssembly
# (OUT/unit-model.js, the wasm inside). Fails, saying what is missing, on a
# machine without the tools; scripts/install-deps.sh installs them.
# Usage: build.sh SOURCE OUT
set -eu
src=$1
out=$2
missing=
for tool in emcmake em++ node /usr/bin/chromium; do
    command -v "$tool" >/dev/null 2>&1 || missing="$missing $tool"
done
# Debian's emscripten runs its optimiser with node and Debian's acorn; the
# driver speaks to Chromium with Debian's ws.
export NODE_PATH=/usr/share/nodejs
for module in acorn ws; do
    node -e "require('$module')" >/dev/null 2>&1 || missing="$missing node-$module"
done
if [ -n "$missing" ]; then
    echo "web tests: missing$missing (scripts/install-deps.sh installs emscripten, node-acorn, node-ws, chromium)" >&2
    exit 1
fi
mkdir -p "$out"
# A compiler cache, where the machine has one, spares compiling the cores again.
launcher=
command -v ccache >/dev/null 2>&1 && launcher=-DCMAKE_CXX_COMPILER_LAUNCHER=ccache
# shellcheck disable=SC2086 # the launcher's option, or nothing
emcmake cmake -S "$src" -B "$out/model-build" -G Ninja -DZOVA_CORES_ONLY=ON -DCMAKE_BUILD_TYPE=Release $launcher \
    >"$out/model-build.log" 2>&1 ||
    { tail -40 "$out/model-build.log" >&2; exit 1; }
cmake --build "$out/model-build" --target unit-model >>"$out/model-build.log" 2>&1 ||
    { tail -40 "$out/model-build.log" >&2; exit 1; }
cp "$out/model-build/site/unit-model.js" "$out/unit-model.js"
rm -rf "$out/site"
"$src/scripts/web.sh" --build-only "$out/site"
test -f "$out/site/index.html"
