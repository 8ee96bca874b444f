#!/usr/bin/env bash
# Renders the hicolor icons from resources/icons/tarvique.svg (needs Debian's librsvg2-bin).
# The PNGs are committed, so building never needs this; run it after changing the SVG.
# resources/tarvique.png (128x128, the window's own icon) is kept as drawn.
set -euo pipefail
cd "$(dirname "$0")/.."
for size in 48 256; do
  mkdir -p "resources/icons/${size}x${size}"
  rsvg-convert -w "$size" -h "$size" resources/icons/tarvique.svg -o "resources/icons/${size}x${size}/tarvique.png"
done
