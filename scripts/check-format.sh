#!/usr/bin/env bash
# Fails when a source of the tree is not in the house style, naming each
# finding: C++ by clang-format (.clang-format; `clang-format -i FILE` puts it
# right), the shell scripts by shellcheck, and the JavaScript, HTML and CSS by
# Prettier (`tools/lint/node_modules/.bin/prettier --config
# tools/lint/prettier.config.json --write FILE` puts it right) and ESLint.
set -euo pipefail
cd "$(dirname "$0")/.."
clang_format=${CLANG_FORMAT:-clang-format}
mapfile -t sources < <(git ls-files -- '*.cpp' '*.h')
"$clang_format" --dry-run -Werror "${sources[@]}"

# Sourced scripts name their shell and what they source in a directive, which
# -x follows from the tree's top.
mapfile -t scripts < <(git ls-files -- '*.sh')
shellcheck -x "${scripts[@]}"

# The JavaScript, HTML and CSS: Prettier's layout (tools/lint/prettier.config.json)
# and ESLint's findings (tools/lint/eslint.config.js), both at the versions the
# lock file pins. They are installed next to it, where git ignores them, the
# first time and whenever the lock file changes.
lint=tools/lint
if ! cmp -s "$lint/package-lock.json" "$lint/node_modules/.installed-lock.json"; then
  npm ci --prefix "$lint" --prefer-offline --no-audit --no-fund --loglevel=error
  cp "$lint/package-lock.json" "$lint/node_modules/.installed-lock.json"
fi
mapfile -t web_sources < <(git ls-files -- '*.js' '*.html' '*.css' "$lint/*.json" ":!$lint/package-lock.json")
"$lint/node_modules/.bin/prettier" --config "$lint/prettier.config.json" --log-level warn --check "${web_sources[@]}"
mapfile -t scripts_js < <(git ls-files -- '*.js')
"$lint/node_modules/.bin/eslint" --config "$lint/eslint.config.js" --max-warnings 0 "${scripts_js[@]}"
