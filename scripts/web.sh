#!/usr/bin/env bash
# Builds the browser page: the plain cores compiled to WebAssembly by
# Debian's emscripten, and the page around them, into one static folder
# (default build-web/site/) that any HTTPS host or localhost can serve.
# Installs emscripten and node-acorn first when they are missing, unless
# --build-only is given. --release also writes the folder as a versioned
# archive for publishing, build-web/zova3-web-VERSION.tar.gz, whose one
# folder zova3-web-VERSION/ holds the site.
#   scripts/web.sh [--build-only] [--release] [OUT]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_only=0
release=0
while [[ ${1:-} == --* ]]; do
  case $1 in
    --build-only) build_only=1 ;;
    --release) release=1 ;;
    *)
      echo "usage: scripts/web.sh [--build-only] [--release] [OUT]" >&2
      exit 2
      ;;
  esac
  shift
done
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
# A compiler cache, where the machine has one, spares compiling the cores again.
launcher=()
command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
emcmake cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel -DZOVA_CORES_ONLY=ON "${launcher[@]}" \
  >"$build/configure.log" 2>&1 ||
  { cat "$build/configure.log" >&2; exit 1; }
cmake --build "$build" --target zova_web_site
site=$build/site
if [[ $(realpath -m "$out") != $(realpath -m "$site") ]]; then
  mkdir -p "$out"
  cp -r "$site"/. "$out"/
fi
echo "the page: $out ($(du -sb "$out" | cut -f1) bytes)"

if ((release)); then
  # The project's version, as the page shows it.
  version=$(sed -n 's/^project([A-Za-z0-9_]* VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
  name=zova3-web-$version
  archive=$build/$name.tar.gz
  # The site's files as its service worker lists them (nothing an older
  # build left in the folder), the same bytes from the same site: fixed
  # owner, order and times.
  mapfile -t files < <(sed -n 's/^const site = //p' "$site/sw.js" | sed 's/;$//' |
    python3 -c 'import json, sys; print("\n".join(f for f in json.load(sys.stdin)["files"] if f != "./"))')
  tar --sort=name --owner=0 --group=0 --numeric-owner --mtime=@0 --transform "s|^|$name/|" \
    -C "$site" -cf - sw.js "${files[@]}" | gzip -n >"$archive"
  echo "the archive: $archive ($(du -b "$archive" | cut -f1) bytes)"
fi
