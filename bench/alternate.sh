# Sourced by bench/run.sh and bench/wine.sh: contenders timed in turn, and their medians. The
# sourcing script defines fail and measure (the path of build/bench/measure).

median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

# measure_one MEASURE_ARGS... PROGRAM: one run's times; a script may define its own after this.
measure_one() { "$measure" "$@"; }

# alternate RUNS UNTIL INPUT A B: runs programs A and B one after the other RUNS times, each with
# INPUT on standard input, and sets med_a and med_b to their median wall times in microseconds.
# A non-empty UNTIL stops each clock when that text has come out (the prompt of the key wait).
# MEASURE_OPTS, when set, goes to measure (-1 for dialogues: see bench/measure.c).
alternate() {
  local n=$1 until=$2 input=$3 a=$4 b=$5 k t t_a=() t_b=()
  local opts=(${MEASURE_OPTS:-})
  [ -n "$until" ] && opts+=(-u "$until")
  for ((k = 0; k < n; ++k)); do
    t=$(measure_one "${opts[@]}" "$input" "$a") || fail "$a failed"
    t_a+=("${t%% *}")
    t=$(measure_one "${opts[@]}" "$input" "$b") || fail "$b failed"
    t_b+=("${t%% *}")
  done
  med_a=$(printf '%s\n' "${t_a[@]}" | median)
  med_b=$(printf '%s\n' "${t_b[@]}" | median)
}
