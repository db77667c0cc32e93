#!/usr/bin/env bash
# Installs what is missing, builds, and writes the Debian package
# build/zova3-tools_<version>_amd64.deb.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
cd build
cpack -G DEB
