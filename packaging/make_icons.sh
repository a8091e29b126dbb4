#!/usr/bin/env bash
# Draws the programs' icon (packaging/icon/dosnum.svg, the graph tabgraph draws) at the sizes the
# page and the Windows package use, into OUT_DIR: icon-<size>.png for 16, 32, 48, 64, 180, 192, 256
# and 512 pixels, and dosnum.ico (16 to 256 pixels) for Windows. Needs rsvg-convert (librsvg2-bin)
# and ImageMagick's convert.
#   make_icons.sh OUT_DIR
set -euo pipefail
[ $# = 1 ] || { echo "usage: make_icons.sh OUT_DIR" >&2; exit 2; }
svg="$(cd "$(dirname "$0")" && pwd)/icon/dosnum.svg"
mkdir -p "$1"
out=$(cd "$1" && pwd)
for size in 16 32 48 64 180 192 256 512; do
  rsvg-convert -w "$size" -h "$size" "$svg" -o "$out/icon-$size.png"
done
# An .ico holds each size as its own picture; Windows picks the one nearest to what it shows.
convert "$out"/icon-{16,32,48,64,256}.png "$out/dosnum.ico"
