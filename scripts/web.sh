#!/usr/bin/env bash
# Builds the browser page: the plain cores compiled to WebAssembly by
# Debian's emscripten, and the page around them, into one static folder
# (default build-web/site/) that any HTTPS host or localhost can serve.
# Installs emscripten and node-acorn first when they are missing, unless
# --build-only is given.
#   scripts/web.sh [--build-only] [OUT]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_only=0
if [[ ${1:-} == --build-only ]]; then
  build_only=1
  shift
fi
out=${1:-$root/build-web/site}

# What the build needs beyond the native one; scripts/install-deps.sh lists
# them too, with the reasons.
if ((!build_only)); then
  missing=()
  for p in emscripten node-acorn; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if ((${#missing[@]})); then
    echo "installing: ${missing[*]}"
    sudo=()
    ((EUID == 0)) || sudo=(sudo)
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update -qq
    "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
fi

# Debian's node finds node-acorn by itself; a node from elsewhere needs the path.
export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs
build=$root/build-web
mkdir -p "$build"
emcmake cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel -DZOVA_CORES_ONLY=ON >"$build/configure.log" 2>&1 ||
  { cat "$build/configure.log" >&2; exit 1; }
cmake --build "$build" --target zova_web_site
site=$build/site
if [[ $(realpath -m "$out") != $(realpath -m "$site") ]]; then
  mkdir -p "$out"
  cp -r "$site"/. "$out"/
fi
echo "the page: $out ($(du -sb "$out" | cut -f1) bytes)"
