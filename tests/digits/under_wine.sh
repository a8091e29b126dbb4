#!/bin/bash
# under_wine.sh DIGITS SOURCE_DIR WORK_DIR: builds the digits tool for 64-bit Windows with
# mingw-w64, with exact_math as its sin and cos as the Windows build links them, runs it under
# wine and compares every output byte for byte with the Linux build's (DIGITS; compare.sh). The tables are
# those of tabgraph's end-to-end cases, taken from their .in files, and so are the graphs' marks
# and curves; polyval's and exprval's values those of theirs. Exit 77 (skipped) when
# mingw-w64 or wine is missing.
set -u
digits=$1 src=$2 work=$3
cxx=$(command -v x86_64-w64-mingw32-g++ || true)
objdump=$(command -v x86_64-w64-mingw32-objdump || true)
wine=$(command -v wine64 || true)
[ -n "$wine" ] || { [ -x /usr/lib/wine/wine64 ] && wine=/usr/lib/wine/wine64; }
if [ -z "$cxx" ] || [ -z "$objdump" ] || [ -z "$wine" ]; then
  echo "skipped: needs x86_64-w64-mingw32-g++, its objdump and wine64 (dev.sh installs them)"
  exit 77
fi
mkdir -p "$work"
exe=$work/digits.exe
"$cxx" -std=c++20 -O2 -static -ffp-contract=off -I"$src/console" -I"$src/platform" -I"$src/exact_math" "$src/tests/digits/digits.cpp" \
  "$src/console/format.cpp" "$src/exact_math/exact_math.cpp" "$src/exact_math/exact_math_crt.cpp" \
  -lquadmath -o "$exe" || exit 1

# The C library's sin and cos in the executable are exact_math's.
for f in sin cos; do
  if ! "$objdump" -d "$exe" | grep -A2 "<$f>:" | grep -q "exact_$f"; then
    echo "FAIL: $f in $exe is not exact_$f"
    exit 1
  fi
done
"$objdump" -d "$exe" | grep -A8 "<sqrt>:" | grep -q sqrtsd || { echo "FAIL: sqrt is not ours"; exit 1; }

export WINEDEBUG=-all
if [ -z "${WINEPREFIX:-}" ]; then
  export WINEPREFIX=$work/wineprefix
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    DISPLAY= "$wine" wineboot -i > "$work/wineboot.log" 2>&1 || { echo "FAIL: wineboot"; exit 1; }
  fi
  # One wineserver for all the runs, kept up until the end: a run started while the previous
  # run's server is shutting down fails now and then.
  server=$(dirname "$(readlink -f "$wine")")/wineserver
  [ -x "$server" ] || server=$(command -v wineserver || true)
  if [ -n "$server" ]; then
    "$server" -p
    trap '"$server" -k 2>/dev/null' EXIT
  fi
fi

winepath_of() { echo "Z:${1//\//\\}"; }
other_name=Windows
other_run() {  # out_file, arguments...
  local file=$1
  shift
  "$wine" "$exe" "$(winepath_of "$file")" "$@"
}
. "$(dirname "$0")/compare.sh"
exit $failed
