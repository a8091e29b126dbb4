#!/bin/bash
# sin_speed_wine.sh [WORK_DIR]: bench/sin_speed built with mingw-w64 and run under wine, where
# the C library's sin and cos are mingw's own (x87 fsin and fcos).
set -eu
src=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-$src/build-bench-wine}
mkdir -p "$work"
x86_64-w64-mingw32-g++ -std=c++20 -O2 -static -ffp-contract=off -I"$src/exact_math" \
  "$src/bench/sin_speed.cpp" "$src/exact_math/exact_math.cpp" -lquadmath -o "$work/sin_speed.exe"
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
WINEDEBUG=-all "$wine" "$work/sin_speed.exe"
