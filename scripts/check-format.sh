#!/usr/bin/env bash
# Fails when a source of the tree is not in the house style, naming each
# finding: C++ by clang-format (.clang-format; `clang-format -i FILE` puts it
# right) and the shell scripts by shellcheck.
set -euo pipefail
cd "$(dirname "$0")/.."
clang_format=${CLANG_FORMAT:-clang-format}
mapfile -t sources < <(git ls-files -- '*.cpp' '*.h')
"$clang_format" --dry-run -Werror "${sources[@]}"

# Sourced scripts name their shell and what they source in a directive, which
# -x follows from the tree's top.
mapfile -t scripts < <(git ls-files -- '*.sh')
shellcheck -x "${scripts[@]}"
