#!/usr/bin/env bash
# Times tabgraph through a pipe, off screen, against the bare printf loop that prints the same
# table, in an empty folder (tabgraph leaves its picture there as tabgraph.png):
#   - the table of 10^6 lines (tabgraph now also draws their graph and writes the PNG);
#   - a table of 10^5 samples, whose graph (marks, labels, curve) and PNG are what tabgraph adds
#     to the printf loop's time.
# The two programs alternate; the medians of the runs, their difference and ratio are reported.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-7}
tabgraph=$PWD/build/tabgraph/tabgraph
floor=$PWD/build/bench/table_printf
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
unset DISPLAY WAYLAND_DISPLAY

time_ms() {  # one run of a program through a pipe, in milliseconds
  local start end
  start=$(date +%s%N)
  "$1" <<<"$2" 2>/dev/null | cat >/dev/null
  end=$(date +%s%N)
  echo $(( (end - start) / 1000000 ))
}
median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

measure() {  # measure INPUT: both programs alternately, then the medians
  local input=$1
  if ! cmp -s <("$tabgraph" <<<"$input" 2>/dev/null) <("$floor" <<<"$input"); then
    echo "tabgraph and table_printf print different bytes" >&2
    exit 1
  fi
  [ -s tabgraph.png ] || { echo "tabgraph wrote no tabgraph.png" >&2; exit 1; }
  local lines t_tab=() t_floor=() m_tab m_floor
  lines=$("$floor" <<<"$input" | grep -c '^x = ')
  for ((k = 0; k < runs; ++k)); do
    t_tab+=("$(time_ms "$tabgraph" "$input")")
    t_floor+=("$(time_ms "$floor" "$input")")
  done
  m_tab=$(printf '%s\n' "${t_tab[@]}" | median)
  m_floor=$(printf '%s\n' "${t_floor[@]}" | median)
  echo "$lines samples: table through a pipe, graph drawn and written as PNG; median of $runs runs:"
  echo "  tabgraph       ${m_tab} ms"
  echo "  printf loop    ${m_floor} ms (the table alone)"
  echo "  difference     $((m_tab - m_floor)) ms"
  awk -v a="$m_tab" -v b="$m_floor" 'BEGIN { printf "  ratio          %.2f\n", a / b }'
}

measure $'1\n1000000\n1\n'
measure $'1\n100000\n1\n'
