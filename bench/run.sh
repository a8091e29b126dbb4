#!/usr/bin/env bash
# Times tabgraph's table of 10^6 lines through a pipe against the bare printf loop that prints
# the same bytes. The two alternate; the medians of the runs and their ratio are reported.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-7}
input=$'1\n1000000\n1\n'
tabgraph=build/tabgraph/tabgraph
floor=build/bench/table_printf

if ! cmp -s <("$tabgraph" <<<"$input" 2>/dev/null) <("$floor" <<<"$input"); then
  echo "tabgraph and table_printf print different bytes" >&2
  exit 1
fi
lines=$("$floor" <<<"$input" | wc -l)

time_ms() {  # one run of a program through a pipe, in milliseconds
  local start end
  start=$(date +%s%N)
  "$1" <<<"$input" 2>/dev/null | cat >/dev/null
  end=$(date +%s%N)
  echo $(( (end - start) / 1000000 ))
}
median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

t_tab=() t_floor=()
for ((k = 0; k < runs; ++k)); do
  t_tab+=("$(time_ms "$tabgraph")")
  t_floor+=("$(time_ms "$floor")")
done
m_tab=$(printf '%s\n' "${t_tab[@]}" | median)
m_floor=$(printf '%s\n' "${t_floor[@]}" | median)
echo "table of $lines lines through a pipe, median of $runs runs:"
echo "  tabgraph       ${m_tab} ms"
echo "  printf loop    ${m_floor} ms"
awk -v a="$m_tab" -v b="$m_floor" 'BEGIN { printf "  ratio          %.2f\n", a / b }'
