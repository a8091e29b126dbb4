#!/usr/bin/env bash
# Draws the programs' icon (packaging/icon/dosnum.svg, the graph tabgraph draws) at the sizes the
# page and the Windows package use, into OUT_DIR: icon-<size>.png for 16, 32, 48, 64, 180, 192, 256
# and 512 pixels, and dosnum.ico (16 to 256 pixels) for Windows. With --maskable, instead the
# full-bleed variant that an installed web app's launcher may cut to a circle or a squircle:
# maskable-<size>.png for 192 and 512 pixels, the background square to the edges and the drawing
# shrunk into the middle 80 %, the zone every mask keeps. Needs rsvg-convert (librsvg2-bin) and
# ImageMagick's convert.
#   make_icons.sh [--maskable] OUT_DIR
set -euo pipefail
maskable=
if [ "${1:-}" = --maskable ]; then
  maskable=1
  shift
fi
[ $# = 1 ] || { echo "usage: make_icons.sh [--maskable] OUT_DIR" >&2; exit 2; }
svg="$(cd "$(dirname "$0")" && pwd)/icon/dosnum.svg"
mkdir -p "$1"
out=$(cd "$1" && pwd)
if [ -n "$maskable" ]; then
  # The same drawing: the square's corners made sharp, and everything after it scaled by 0.8
  # about the centre.
  full=$(sed -e 's/ rx="[0-9.]*"//' \
             -e 's|^\(  <rect [^>]*/>\)$|\1<g transform="translate(256 256) scale(0.8) translate(-256 -256)">|' \
             -e 's|^</svg>$|</g></svg>|' "$svg")
  grep -q '<g transform' <<<"$full" || { echo "make_icons.sh: $svg has no background square" >&2; exit 1; }
  for size in 192 512; do
    rsvg-convert -w "$size" -h "$size" -o "$out/maskable-$size.png" <<<"$full"
  done
  exit 0
fi
for size in 16 32 48 64 180 192 256 512; do
  rsvg-convert -w "$size" -h "$size" "$svg" -o "$out/icon-$size.png"
done
# An .ico holds each size as its own picture; Windows picks the one nearest to what it shows.
convert "$out"/icon-{16,32,48,64,256}.png "$out/dosnum.ico"
