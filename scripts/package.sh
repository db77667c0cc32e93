#!/usr/bin/env bash
# Installs what is missing, builds what the package ships, and writes the
# Debian package build-pkg/zova3-tools_<version>_amd64.deb. The build folder
# is its own, without the tests, so that a package costs only the programs.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-pkg}

scripts/install-deps.sh
# cpack installs without building everything first; the targets below are
# what the install rules take their files from.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOVA_BUILD_TESTS=OFF \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target vsadjust vsupdate zova3 zova3-sim zova_man_pages zova_completion \
  zova_package_doc
cd "$build"
rm -f zova3-tools_*.deb
cpack -G DEB
