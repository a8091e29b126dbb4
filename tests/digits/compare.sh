# Sourced by under_wine.sh and tests/web/digits_node.sh: compares every output of the digits
# tool (DIGITS, this Linux build's) byte for byte with another build's, run by the caller's
# other_run OUT_FILE MODE ARGS... and named other_name, in the folder work; src is the source
# folder. compare_faults=0 leaves out the units' modes and flags (a build without the x87). Sets
# failed to 1 when anything differs.
failed=0
compare() {  # name, Linux file, the other build's file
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
  other_run "$work/other-$name.txt" "$@" ||
    { echo "FAIL: $other_name $name (status $?)"; failed=1; return; }
  compare "$name" "$work/linux-$name.txt" "$work/other-$name.txt"
}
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

# sin and cos: the other build's C library functions against exact_math on Linux.
"$digits" "$work/linux-functions.txt" functions exact || failed=1
other_run "$work/other-functions.txt" functions std || failed=1
compare "sin and cos" "$work/linux-functions.txt" "$work/other-functions.txt"

# The units' modes and flags, where the other build has the same units.
[ "${compare_faults:-1}" = 1 ] && run faults faults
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
