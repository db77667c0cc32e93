#!/usr/bin/env bash
# Takes the page's screenshots in docs/screenshots/ (web-en.png, web-ja.png),
# as scripts/screenshots.sh takes the windows': the page built by
# scripts/web.sh, in Debian's headless Chromium, tried without a unit, with
# the fonts the run command installs.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/web.sh
NODE_PATH=/usr/share/nodejs node tests/web/screenshots.js build-web/site docs/screenshots
