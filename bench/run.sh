#!/usr/bin/env bash
# The benchmarks, side by side: each program against a plain C program of our own (bench/*_min.c)
# that prints the same bytes. Contenders alternate, run after run, and the medians are compared;
# callgrind's instruction counts, which repeat exactly, are given beside them.
#   1. the table: tabgraph's 10^6-line table through a pipe against the printf loop;
#   2. the graph: tabgraph drawing 10^5 samples into a PNG against gnuplot doing the same;
#   3. start-up: each program's whole scripted dialogue against its plain C floor;
#   4. peak memory of each, from /usr/bin/time -v;
#   5. the picture in the terminal: our sixel, kitty, iTerm2 and symbol encoders against the
#      img2sixel and chafa tools, as processes and in process;
#   6. the graph on a terminal: from the key to the picture, by each method, beside img2sixel
#      and chafa, and the symbols at 300 x 100 cells in braille, half blocks and ASCII;
#   then the micro-benchmarks of the number reader and the drawing.
# Environment: BUILD (build folder, default build), RUNS (runs of the table, default 7),
# GRAPH_RUNS (runs of the graph, default 5), TERMINAL_RUNS (of the graph on a terminal, default
# 9), STARTUP_RUNS (runs of each dialogue, default 201),
# CALLGRIND=0 to skip the instruction counts, CALLGRIND_GNUPLOT=1 to count gnuplot's too (minutes),
# PICTURE_RUNS (runs of each terminal picture, default 21), PICTURES=0 to skip section 5,
# MICRO=0 to skip the micro-benchmarks.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${BUILD:-$root/build}" && pwd)
runs=${RUNS:-7}
graph_runs=${GRAPH_RUNS:-5}
startup_runs=${STARTUP_RUNS:-201}
callgrind=${CALLGRIND:-1}
micro=${MICRO:-1}
picture_runs=${PICTURE_RUNS:-21}
pictures=${PICTURES:-1}
measure=$build/bench/measure
cases=$root/tests/e2e

export LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/run"
cd "$work/run"

fail() { echo "bench: $*" >&2; exit 1; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf (a / b < 0.1 ? "%.2g" : "%.2f"), a / b }'; }
ms() { awk -v t="$1" 'BEGIN { printf (t < 10000 ? "%.2f ms" : "%.1f ms"), t / 1000 }'; }
thousands() { sed ':a;s/\B[0-9]\{3\}\>/,&/;ta' <<<"$1"; }

. "$root/bench/alternate.sh"

# callgrind_parts INPUT PROGRAM [ARG...]: runs the program under callgrind, its profile cut at
# each key wait: $work/callgrind.out.1 up to the first, then .2 and so on, the rest in
# $work/callgrind.out.
callgrind_parts() {
  local input=$1 out=$work/callgrind.out
  shift
  rm -f "$out" "$out".*
  (cd "$work/run" && valgrind --tool=callgrind --callgrind-out-file="$out" \
    --dump-before='*wait_key*' "$@" <"$input" >/dev/null 2>"$work/callgrind.log") ||
    fail "callgrind of $1 failed"
}
summary() { awk '/^summary:/ {s += $2} END {printf "%.0f\n", s}' "$@"; }

# instructions INPUT PROGRAM: the instructions one run executes up to its first key wait (the
# whole run when it has none), dynamic loader included, as callgrind counts them.
instructions() {
  callgrind_parts "$1" "$2"
  local out=$work/callgrind.out
  if [ -f "$out.1" ]; then summary "$out.1"; else summary "$out"; fi
}

# instructions_after_key INPUT PROGRAM: the instructions after the first key wait.
instructions_after_key() {
  callgrind_parts "$1" "$2"
  local out=$work/callgrind.out all first
  all=$(summary "$out" "$out".*)
  first=$(summary "$out.1")
  echo $((all - first))
}

# report NAME_A NAME_B INPUT A B GOAL: prints the medians, their ratio and the instruction counts.
report() {
  local name_a=$1 name_b=$2 input=$3 a=$4 b=$5 goal=$6
  printf '  %-16s %12s' "$name_a" "$(ms "$med_a")"
  local ir_a ir_b
  if [ "$callgrind" = 1 ]; then
    ir_a=$(instructions "$input" "$a")
    ir_b=$(instructions "$input" "$b")
    printf '   %16s instructions' "$(thousands "$ir_a")"
  fi
  printf '\n  %-16s %12s' "$name_b" "$(ms "$med_b")"
  [ "$callgrind" = 1 ] && printf '   %16s instructions' "$(thousands "$ir_b")"
  printf '\n  %-16s %12s' "ratio" "$(ratio "$med_a" "$med_b")"
  [ "$callgrind" = 1 ] && printf '   %16s' "$(ratio "$ir_a" "$ir_b")"
  printf '   (goal: %s)\n' "$goal"
}

# same_output INPUT EXPECTED A B: both programs print EXPECTED (a file) given INPUT, and leave the
# same files behind.
same_output() {
  local input=$1 expected=$2 a=$3 b=$4
  rm -rf "$work/a" "$work/b"
  mkdir "$work/a" "$work/b"
  (cd "$work/a" && "$a" <"$input" >"$work/a.out" 2>/dev/null) || fail "$a failed"
  (cd "$work/b" && "$b" <"$input" >"$work/b.out" 2>/dev/null) || fail "$b failed"
  cmp -s "$work/a.out" "$expected" || fail "$a does not print what it should for $input"
  cmp -s "$work/b.out" "$expected" || fail "$b does not print what it should for $input"
  rm -f "$work/a/tabgraph.png"  # the graph, which the floor does not draw
  diff -r "$work/a" "$work/b" >/dev/null || fail "$a and $b leave different files for $input"
}

prompt_tabgraph='натиснiть будь-яку клавiшу...'

echo "Machine: $(nproc) processors, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
echo

# ----- 1. The table -----
table_in=$work/table.in
printf '1\n1000000\n1\n' >"$table_in"
"$build/bench/tabgraph_min" <"$table_in" >"$work/table.out"
same_output "$table_in" "$work/table.out" "$build/tabgraph/tabgraph" "$build/bench/tabgraph_min"
lines=$(grep -c '^x = ' "$work/table.out")
echo "1. The table: $lines lines through a pipe, up to the key wait; median of $runs runs"
alternate "$runs" "$prompt_tabgraph" "$table_in" "$build/tabgraph/tabgraph" \
  "$build/bench/tabgraph_min"
report tabgraph "printf loop" "$table_in" "$build/tabgraph/tabgraph" \
  "$build/bench/tabgraph_min" "at most 0.25 in instructions"
echo

# ----- 2. The graph -----
# tabgraph: the graph phase of a run, from the prompt of its first key wait (the table is out)
# to its end: axes, a circle, a label and a tick for every sample, and the curve drawn on the
# 640 x 480 screen in memory, then the PNG encoded and written (no display, so no window).
# gnuplot: a whole run of a script that reads the same samples (x, y, label) from a file and
# plots circles, labels and the curve with axes into a 640 x 480 PNG (pngcairo terminal). Its
# fixed cost, the same script over one sample, is shown beside it.
graph_in=$work/graph.in
printf -- '-50\n50\n0.001\n' >"$graph_in"
"$build/bench/tabgraph_min" <"$graph_in" |
  awk -F'[ \t]+' '/^x = / {printf "%s %s %.2f\n", $3, $6, $3}' >"$work/run/points.dat"
head -1 "$work/run/points.dat" >"$work/run/point.dat"
samples=$(wc -l <"$work/run/points.dat")
write_plot() {  # write_plot DATA SCRIPT
  cat >"$work/run/$2" <<EOF
set terminal pngcairo size 640,480
set output 'gnuplot.png'
set xzeroaxis
set yzeroaxis
unset key
set samples 640
f(x) = x == 0 ? 1 : sin(x)/x
plot '$1' using 1:2 with points pointtype 6 pointsize 0.3, \\
     '' using 1:(0):3 with labels left offset 0,-0.5 font ',8', \\
     f(x) with dots
EOF
}
write_plot points.dat plot.gp
write_plot point.dat plot1.gp
gnuplot=$(command -v gnuplot || true)
if [ -n "$gnuplot" ]; then
  echo "2. The graph: $samples samples drawn and written as a 640 x 480 PNG; median of $graph_runs runs"
  t_tab=() t_gp=() t_gp1=()
  for ((k = 0; k < graph_runs; ++k)); do
    rm -f tabgraph.png gnuplot.png
    t=$("$measure" -1 -u "$prompt_tabgraph" "$graph_in" "$build/tabgraph/tabgraph") ||
      fail "tabgraph failed"
    t_tab+=($((${t#* } - ${t%% *})))
    t_gp+=("$("$measure" /dev/null "$gnuplot" plot.gp)") || fail "gnuplot failed"
    [ -s tabgraph.png ] && [ -s gnuplot.png ] || fail "a picture is missing"
    t_gp1+=("$("$measure" /dev/null "$gnuplot" plot1.gp)") || fail "gnuplot failed"
  done
  m_tab=$(printf '%s\n' "${t_tab[@]}" | median)
  m_gp=$(printf '%s\n' "${t_gp[@]}" | median)
  m_gp1=$(printf '%s\n' "${t_gp1[@]}" | median)
  printf '  %-16s %12s' "tabgraph" "$(ms "$m_tab")"
  if [ "$callgrind" = 1 ]; then
    ir=$(instructions_after_key "$graph_in" "$build/tabgraph/tabgraph")
    printf '   %16s instructions' "$(thousands "$ir")"
  fi
  printf '\n  %-16s %12s' "gnuplot" "$(ms "$m_gp")"
  if [ "${CALLGRIND_GNUPLOT:-0}" = 1 ]; then
    callgrind_parts /dev/null "$gnuplot" plot.gp
    printf '   %16s instructions' "$(thousands "$(summary "$work"/callgrind.out*)")"
  fi
  echo
  printf '  %-16s %12s   (its fixed cost: one sample)\n' "gnuplot, 1" "$(ms "$m_gp1")"
  printf '  %-16s %12s   (goal: at least 100)\n' "speed-up" "$(ratio "$m_gp" "$m_tab")"
  printf '  %-16s %12s   (gnuplot less its fixed cost)\n' "net speed-up" \
    "$(ratio "$((m_gp - m_gp1))" "$m_tab")"
  echo
fi

# ----- 3. Start-up -----
# Each program's scripted dialogue, taken from an end-to-end case, against its C floor.
# tabgraph's clock stops at the key wait before the graph, which the floor does not draw.
dialogues=(
  "tabgraph tabgraph/symmetric"
  "polyval polyval/keyboard_one_two_3_decimals"
  "exprval exprval/decimals_6"
  "matcount matcount/kb_3x3"
)
echo "3. Start-up: each program's whole scripted dialogue through a pipe; median of $startup_runs runs"
for d in "${dialogues[@]}"; do
  read -r program case <<<"$d"
  prog=$build/$program/$program
  floor=$build/bench/${program}_min
  [ -x "$prog" ] || continue
  same_output "$cases/$case.in" "$cases/$case.out" "$prog" "$floor"
  until=""
  [ "$program" = tabgraph ] && until=$prompt_tabgraph
  MEASURE_OPTS=-1 alternate "$startup_runs" "$until" "$cases/$case.in" "$prog" "$floor"
  echo " $program ($case)"
  report "$program" "C floor" "$cases/$case.in" "$prog" "$floor" "at most 1.10 in time"
done
# SDL must cost nothing before initgraph: the dynamic loader's log of a table-only dialogue,
# with a display named (none is there, so the picture still goes to a file), shows when the
# window system's library is loaded.
if [ -x "$build/tabgraph/tabgraph" ]; then
  DISPLAY=:97 LD_DEBUG=files "$build/tabgraph/tabgraph" <"$cases/tabgraph/symmetric.in" \
    >"$work/ld.log" 2>&1 || true
  before=$(awk -v p="$prompt_tabgraph" 'index($0, p) {exit} {print}' "$work/ld.log")
  if grep -q 'libSDL2' <<<"$before"; then
    echo " SDL: loaded before the key wait that precedes initgraph (it should not be)"
  elif grep -q 'file=libSDL2' "$work/ld.log"; then
    echo " SDL: not loaded before initgraph (dlopen'ed after the key wait)"
  else
    echo " SDL: not loaded at all"
  fi
  echo "  libraries loaded at start: $(grep -o 'file=[^ ]*' <<<"$before" | cut -d= -f2 | sort -u | tr '\n' ' ')"
fi
echo

# ----- 4. Peak memory -----
# peak_kb INPUT COMMAND...: the largest resident set of one run, in kilobytes.
peak_kb() {
  local input=$1
  shift
  /usr/bin/time -v "$@" <"$input" 2>&1 >/dev/null |
    awk -F': ' '/Maximum resident set size/ {print $2}'
}
row() { printf '  %-50s %7s KB %7s KB  %s\n' "$@"; }
echo "4. Peak memory (maximum resident set size from /usr/bin/time -v;" \
  "goal: the graph of 10^5 samples at most 8 MB)"
printf '  %-50s %10s %10s  %s\n' "run" "program" "reference" ""
row "tabgraph, table of $lines lines and its graph" \
  "$(peak_kb "$table_in" "$build/tabgraph/tabgraph")" \
  "$(peak_kb "$table_in" "$build/bench/tabgraph_min")" "(printf loop)"
if [ -n "$gnuplot" ]; then
  row "tabgraph, graph of $samples samples" "$(peak_kb "$graph_in" "$build/tabgraph/tabgraph")" \
    "$(peak_kb /dev/null "$gnuplot" plot.gp)" "(gnuplot)"
fi
for d in "${dialogues[@]}"; do
  read -r program case <<<"$d"
  [ -x "$build/$program/$program" ] || continue
  row "$program, $case" "$(peak_kb "$cases/$case.in" "$build/$program/$program")" \
    "$(peak_kb "$cases/$case.in" "$build/bench/${program}_min")" "(C floor)"
done
echo

# ----- 5. The picture in the terminal -----
# race RUNS LABEL=COMMAND...: runs the commands one after another, round after round, RUNS
# times, each with no input and its output drained by measure; prints each one's median time
# and its bytes, and both as ratios to the second command's, the anchor. Commands are split at
# spaces.
race() {
  local n=$1 contender k i t
  shift
  local labels=() cmds=() times=() med=() bytes=()
  for contender in "$@"; do
    labels+=("${contender%%=*}")
    cmds+=("${contender#*=}")
  done
  for ((k = 0; k < n; ++k)); do
    for i in "${!cmds[@]}"; do
      # shellcheck disable=SC2086
      t=$("$measure" /dev/null ${cmds[$i]}) || fail "${cmds[$i]} failed"
      times[$i]+="$t "
    done
  done
  for i in "${!cmds[@]}"; do
    med[$i]=$(tr ' ' '\n' <<<"${times[$i]}" | grep . | median)
    # shellcheck disable=SC2086
    bytes[$i]=$(${cmds[$i]} </dev/null 2>/dev/null | wc -c)
  done
  for i in "${!cmds[@]}"; do
    printf '  %-30s %10s %6s  %9s B %6s\n' "${labels[$i]}" "$(ms "${med[$i]}")" \
      "$(ratio "${med[$i]}" "${med[1]}")" "$(thousands "${bytes[$i]}")" \
      "$(ratio "${bytes[$i]}" "${bytes[1]}")"
  done
}

term=$build/bench/term_picture
if [ "$pictures" = 1 ] && [ -x "$term" ] && command -v img2sixel >/dev/null &&
  command -v chafa >/dev/null; then
  # The pictures: tabgraph's golden one (symmetric: axes, labels, a few samples) and the graph
  # of 10^5 samples that section 2 draws, made again here by tabgraph itself.
  mkdir "$work/picture"
  (cd "$work/picture" && "$build/tabgraph/tabgraph" <"$graph_in" >/dev/null 2>&1) ||
    fail "tabgraph failed to draw the picture"
  golden=$cases/tabgraph/symmetric.png
  dense=$work/picture/tabgraph.png
  img2sixel=$(command -v img2sixel)  # measure starts a program by its path
  chafa=$(command -v chafa)
  have_libsixel=0
  "$term" libsixel 8x8 "$golden" >/dev/null 2>&1 && have_libsixel=1
  echo "5. The picture in the terminal: ours as a process (bench/term_picture reads the PNG,"
  echo "   scales, encodes, writes) against the tools given the same PNG; median of $picture_runs"
  echo "   runs, the contenders alternating; time and bytes, and both as ratios to the anchor's"
  for pic in golden dense; do
    file=${!pic}
    [ "$pic" = golden ] && echo " tabgraph/symmetric.png" || echo " the 10^5-sample graph (a = -50, b = 50, h = 0.001)"
    for size in 640x480 800x600 1280x960; do
      w=${size%x*} h=${size#*x}
      cells=$((w / 8))x$((h / 8))  # the chafa tool takes 8x8-pixel cells when not on a terminal
      echo "  sixel $size"
      libsixel=()
      [ "$have_libsixel" = 1 ] && libsixel=("libsixel, 16 fixed colours=$term libsixel $size $file")
      race "$picture_runs" "ours=$term sixel $size $file" \
        "img2sixel (anchor)=$img2sixel -d none -r nearest -w $w -h $h $file" "${libsixel[@]}" \
        "chafa tool=$chafa -f sixels --dither none -p off --font-ratio 1/1 -s $cells $file"
      echo "  kitty $size"
      race "$picture_runs" "ours=$term kitty $size $file" \
        "chafa tool (anchor)=$chafa -f kitty --font-ratio 1/1 -s $cells $file"
      echo "  iTerm2 $size"
      race "$picture_runs" "ours=$term iterm $size $file" \
        "chafa tool (anchor)=$chafa -f iterm --font-ratio 1/1 -s $cells $file"
    done
    for cells in 80x30 200x60; do
      symbols="$chafa -f symbols --dither none -p off --color-extractor median --font-ratio 1/2 --stretch -s $cells"
      echo "  symbols $cells cells, blocks, direct colour"
      race "$picture_runs" "ours=$term block $cells $file" \
        "chafa tool (anchor)=$symbols -c full --symbols block $file"
      echo "  symbols $cells cells, braille, 16 colours"
      race "$picture_runs" "ours=$term braille:16 $cells $file" \
        "chafa tool (anchor)=$symbols -c 16 --symbols braille $file"
    done
  done
  echo " In process (bench/micro_picture: scaling included; picture1 the golden one, picture2 the"
  echo " 10^5-sample one), medians of 5 repetitions:"
  "$build/bench/micro_picture" "$golden" "$dense" --benchmark_repetitions=5 \
    --benchmark_min_time=0.1 --benchmark_report_aggregates_only=true 2>&1 | grep -E '_median' | sed 's/_median//' || true
  echo
elif [ "$pictures" = 1 ]; then
  echo "5. The picture in the terminal: skipped (needs img2sixel and chafa: ./dev.sh bench installs them)"
fi

# ----- 6. The graph on a terminal -----
# From the key to the last byte of the picture on a pseudo-terminal that answers the probe as a
# local xterm (a VT340) would: the 10^5-sample table's graph, drawing included, by each method;
# beside it the same picture (the PNG tabgraph writes) through img2sixel and chafa as processes,
# from their start to their last byte. Ratios in the same run.
terminal_runs=${TERMINAL_RUNS:-9}
if command -v img2sixel >/dev/null && command -v chafa >/dev/null; then
  printf -- '-50\n50\n0.001\n' >"$work/big.in"
  (cd "$work/run" && "$build/tabgraph/tabgraph" <"$work/big.in" >/dev/null 2>&1) || fail "tabgraph failed"
  cp "$work/run/tabgraph.png" "$work/big.png"
  k2p() { (cd "$work/run" && env TERM=xterm LC_ALL=C.UTF-8 DISPLAY= WAYLAND_DISPLAY= "$@"); }
  declare -A t b
  for ((k = 0; k < terminal_runs; ++k)); do
    for m in sixel kitty iterm symbols; do
      r=$(k2p TABGRAPH_OUTPUT=$m "$build/bench/key_to_picture" "$work/big.in" "$prompt_tabgraph" \
          "$build/tabgraph/tabgraph") || fail "tabgraph on a terminal ($m) failed"
      t[$m]+="${r%% *} "; b[$m]=${r##* }
    done
    r=$(k2p "$build/bench/key_to_picture" - - img2sixel -d none -r nearest -w 600 -h 450 "$work/big.png") ||
      fail "img2sixel failed"
    t[img2sixel]+="${r%% *} "; b[img2sixel]=${r##* }
    r=$(k2p "$build/bench/key_to_picture" - - chafa -f symbols -c 240 --dither none -p off \
        --color-extractor median --symbols block --font-ratio 1/2 -s 100x38 "$work/big.png") ||
      fail "chafa failed"
    t[chafa]+="${r%% *} "; b[chafa]=${r##* }
  done
  med() { tr ' ' '\n' <<<"${t[$1]}" | grep . | median; }
  echo "6. The graph on a terminal: 10^5 samples (a = -50, b = 50, h = 0.001), from the key to the"
  echo "   picture's last byte on a 100 x 40 pty of 6 x 13 cells; median of $terminal_runs runs"
  for m in sixel kitty iterm symbols; do
    printf '  tabgraph %-8s %10s %8s bytes   (goal: 200 ms)\n' "$m" "$(ms "$(med $m)")" "${b[$m]}"
  done
  printf '  %-17s %10s %8s bytes   (the picture only, from its PNG)\n' img2sixel "$(ms "$(med img2sixel)")" "${b[img2sixel]}"
  printf '  %-17s %10s %8s bytes   (the picture only, from its PNG)\n' "chafa symbols" "$(ms "$(med chafa)")" "${b[chafa]}"
  printf '  ratios: sixel/img2sixel %s (bytes %s), symbols/chafa %s (bytes %s)\n' \
    "$(ratio "$(med sixel)" "$(med img2sixel)")" "$(ratio "${b[sixel]}" "${b[img2sixel]}")" \
    "$(ratio "$(med symbols)" "$(med chafa)")" "$(ratio "${b[symbols]}" "${b[chafa]}")"
  echo
  # The symbols on a large terminal, in each kind of character set, beside chafa drawing the same
  # PNG in the same cells.
  declare -A ts bs
  sets=("braille:LC_ALL=C.UTF-8 TERM=xterm" "halfblocks:LC_ALL=C.UTF-8 TERM=linux" "ascii:LC_ALL=C TERM=xterm")
  for ((k = 0; k < terminal_runs; ++k)); do
    for s in "${sets[@]}"; do
      name=${s%%:*}
      # shellcheck disable=SC2086
      r=$(k2p KEY_TO_PICTURE_CELLS=300x100 TABGRAPH_OUTPUT=symbols ${s#*:} "$build/bench/key_to_picture" \
          "$work/big.in" "$prompt_tabgraph" "$build/tabgraph/tabgraph") || fail "tabgraph symbols ($name) failed"
      ts[$name]+="${r%% *} "; bs[$name]=${r##* }
    done
    r=$(k2p KEY_TO_PICTURE_CELLS=300x100 "$build/bench/key_to_picture" - - chafa -f symbols -c 16 --dither none \
        -p off --color-extractor median --symbols braille --font-ratio 1/2 -s 300x100 "$work/big.png") ||
      fail "chafa failed"
    ts[chafa]+="${r%% *} "; bs[chafa]=${r##* }
  done
  meds() { tr ' ' '\n' <<<"${ts[$1]}" | grep . | median; }
  echo "   symbols on a 300 x 100 pty, 16 colours, the same 10^5 samples; median of $terminal_runs runs"
  for s in "${sets[@]}"; do
    name=${s%%:*}
    printf '  tabgraph %-11s %10s %8s bytes   (goal: 200 ms; %s)\n' "$name" "$(ms "$(meds "$name")")" \
      "${bs[$name]}" "${s#*:}"
  done
  printf '  %-20s %10s %8s bytes   (the picture only, from its PNG)\n' "chafa braille" "$(ms "$(meds chafa)")" "${bs[chafa]}"
  printf '  ratio: braille/chafa %s (bytes %s)\n' "$(ratio "$(meds braille)" "$(meds chafa)")" \
    "$(ratio "${bs[braille]}" "${bs[chafa]}")"
  echo
else
  echo "6. The graph on a terminal: skipped (img2sixel and chafa are needed as anchors)"
  echo
fi

# ----- Micro-benchmarks -----
if [ "$micro" = 1 ]; then
  for m in "$build"/bench/micro_*; do
    [ -x "$m" ] || continue
    [ "$(basename "$m")" = micro_picture ] && continue  # in section 5, with its pictures
    echo "Micro-benchmarks: $(basename "$m")"
    "$m" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true 2>&1 |
      grep -E '_median|^Benchmark|^-' || true
    echo
  done
fi
