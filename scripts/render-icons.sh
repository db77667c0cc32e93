#!/usr/bin/env bash
# Renders the programs' PNG icons from their SVG drawings (rsvg-convert from
# librsvg2-bin). Run after changing an SVG and commit the PNGs with it.
set -euo pipefail
if ! command -v rsvg-convert >/dev/null; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends librsvg2-bin
fi
cd "$(dirname "$0")/../packaging/icons"
for program in vsadjust vsupdate; do
  for size in 16 24 32 48 64 128 256; do
    rsvg-convert -w "$size" -h "$size" "$program.svg" -o "$program-$size.png"
  done
done
