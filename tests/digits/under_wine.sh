#!/bin/bash
# under_wine.sh DIGITS SOURCE_DIR WORK_DIR: builds the digits tool for 64-bit Windows with
# mingw-w64, with exact_math as its sin and cos as the Windows build links them, runs it under
# wine and compares every output byte for byte with the Linux build's (DIGITS). The tables are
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


failed=0
compare() {  # name, Linux file, Windows file
  if cmp -s "$2" "$3"; then
    echo "same: $1 ($(wc -l < "$2") lines)"
  else
    echo "FAIL: $1 differs:"
    diff "$2" "$3" | head -10
    failed=1
  fi
}
run() {  # name, arguments...
  local name=$1
  shift
  "$digits" "$work/linux-$name.txt" "$@" || { echo "FAIL: Linux $name"; failed=1; return; }
  "$wine" "$exe" "$(winepath_of "$work/windows-$name.txt")" "$@" ||
    { echo "FAIL: Windows $name (status $?)"; failed=1; return; }
  compare "$name" "$work/linux-$name.txt" "$work/windows-$name.txt"
}
winepath_of() { echo "Z:${1//\//\\}"; }
# The Linux numbers are the program's own: what its expected output shows of them, the tool's
# output shows too (a table cut short by a fault is a beginning of the tool's).
matches_case() {  # name, expected output, what it must hold
  if [ -n "$3" ] && ! grep -qF -- "$3" "$2"; then
    echo "FAIL: $1: the tool's numbers are not those of $(basename "$2")"
    failed=1
  fi
}
table_matches_case() {  # name, expected output, the tool's table
  local expected
  expected=$(grep -a '^x = ' "$2")
  if [ -n "$expected" ] && [ "$expected" != "$(grep -a '^x = ' "$3" | head -n "$(grep -ac '^x = ' "$2")")" ]; then
    echo "FAIL: $1: the tool's table is not that of $(basename "$2")"
    failed=1
  fi
}

# sin and cos: the Windows build's C library functions against exact_math on Linux.
"$digits" "$work/linux-functions.txt" functions exact || failed=1
"$wine" "$exe" "$(winepath_of "$work/windows-functions.txt")" functions std || failed=1
compare "sin and cos" "$work/linux-functions.txt" "$work/windows-functions.txt"

run faults faults
run values values
run parse parse
for case in "$src"/tests/e2e/tabgraph/*.in; do
  mapfile -t answers < <(head -n 3 "$case")
  number='^[-+]?([0-9]+([.,][0-9]*)?|[.,][0-9]+)([eE][-+]?[0-9]+)?$'
  [ ${#answers[@]} -eq 3 ] || continue
  ok=1
  for a in "${answers[@]}"; do [[ $a =~ $number ]] || ok=0; done
  [ $ok -eq 1 ] || continue
  name=table-$(basename "$case" .in)
  run "$name" table "${answers[@]//,/.}"
  run "graph-$(basename "$case" .in)" graph "${answers[@]//,/.}"
  grep -q refused "$work/linux-$name.txt" ||  # the program asks for another step
    table_matches_case "$name" "${case%.in}.out" "$work/linux-$name.txt"
done
integer='^[-+]?[0-9]{1,5}$'
for case in "$src"/tests/e2e/polyval/*.in; do
  mapfile -t answers < <(head -n 4 "$case")
  [ ${#answers[@]} -ge 2 ] && [[ ${answers[0]} =~ $integer ]] || continue
  if [ "${answers[1]}" = 1 ]; then
    [ -f "${case%.in}.files/input.txt" ] || continue
    read -r -a points < <(tr -s ' \t\r\n' '  ' < "${case%.in}.files/input.txt")
  else
    points=("${answers[@]:2:2}")
  fi
  [ ${#points[@]} -ge 2 ] && [[ ${points[0]} =~ $number ]] && [[ ${points[1]} =~ $number ]] || continue
  name=polynomial-$(basename "$case" .in)
  run "$name" polynomial "${answers[0]}" "${points[0]//,/.}" "${points[1]//,/.}"
  [ -f "${case%.in}.err" ] && [ ! -f "${case%.in}.status" ] && continue  # asked again
  while read -r point value; do
    grep -q "в точке ${point%%=*}=" "${case%.in}.out" &&
      matches_case "$name" "${case%.in}.out" "$point равно: $value"
  done < "$work/linux-$name.txt"
done
for case in "$src"/tests/e2e/exprval/*.in; do
  first=$(head -n 1 "$case")
  [[ $first =~ $integer ]] || continue
  name=expression-$(basename "$case" .in)
  run "$name" expression "$first"
  [ -f "${case%.in}.err" ] || matches_case "$name" "${case%.in}.out" "$(cat "$work/linux-$name.txt")"
done
# Where the C library's sin once gave other digits, and a table of 10^5 lines.
run table-1e22 table 1e22 1e22 1
run table-large table 1e6 1.1e6 1
run table-long table -50000 50000 1
run graph-1e22 graph 1e22 1e22 1
run graph-large graph 1e6 1.1e6 1
run graph-long graph -50000 50000 1
exit $failed
