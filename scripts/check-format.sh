#!/usr/bin/env bash
# Fails when a C++ source of the tree is not in the house style (.clang-format),
# naming each such file; `clang-format -i FILE` puts it right.
set -euo pipefail
cd "$(dirname "$0")/.."
clang_format=${CLANG_FORMAT:-clang-format}
mapfile -t sources < <(git ls-files -- '*.cpp' '*.h')
"$clang_format" --dry-run -Werror "${sources[@]}"
