#!/usr/bin/env bash
# The Windows programs as the zip has them (stripped: debugging information makes a start under
# wine some 2 ms longer), under wine, side by side with plain C programs under wine: each program's
# scripted dialogue against its floor (bench/<program>_min.c, cross-built here with mingw-w64),
# and tabgraph's table of 10^5 lines against the printf loop. Contenders alternate and the
# medians are compared, as in bench/run.sh, whose clock (build/bench/measure) this uses.
# Environment: BUILD (this machine's build with -DDOSNUM_BENCH=ON, default build),
# WINDOWS_BUILD (the mingw-w64 build, default build-windows), RUNS (runs of the table, default
# 21), STARTUP_RUNS (runs of each dialogue, default 51), WINE (default /usr/lib/wine/wine64).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${BUILD:-$root/build}" && pwd)
windows=$(cd "${WINDOWS_BUILD:-$root/build-windows}" && pwd)
runs=${RUNS:-21}
startup_runs=${STARTUP_RUNS:-51}
wine=${WINE:-/usr/lib/wine/wine64}
measure=$build/bench/measure
cases=$root/tests/e2e
host=x86_64-w64-mingw32

fail() { echo "bench/wine: $*" >&2; exit 1; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
ms() { awk -v t="$1" 'BEGIN { printf "%.2f ms", t / 1000 }'; }

[ -x "$measure" ] || fail "no $measure: build with -DDOSNUM_BENCH=ON (./dev.sh bench)"
[ -x "$wine" ] || fail "no $wine (Debian's wine64)"
command -v $host-gcc >/dev/null || fail "no $host-gcc (mingw-w64)"
shipped=$(ls -d "$windows"/zip/dosnum-*-win64 2>/dev/null | head -1)
[ -n "$shipped" ] || fail "no $windows/zip/dosnum-*-win64: ./dev.sh windows makes it"

export LC_ALL=C.UTF-8 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
work=$(mktemp -d)
export WINEPREFIX=$work/prefix
server=$(dirname "$wine")/wineserver
trap '"$server" -k 2>/dev/null; rm -rf "$work"' EXIT
mkdir "$work/run" "$work/bin"
cd "$work/run"

# A prefix of its own, and a wineserver that stays up for the whole run: no run pays for its
# start.
"$wine" wineboot -i >"$work/wineboot.log" 2>&1 || fail "wineboot failed"
"$server" -w
"$server" -p </dev/null >/dev/null 2>&1

# The floors for Windows, with bench/win_floor.h: binary standard streams, as the programs write
# them, and the few POSIX calls of matcount's floor.
for f in "$root"/bench/*_min.c; do
  name=$(basename "$f" .c)
  $host-gcc -O2 -static -include "$root/bench/win_floor.h" "$f" -o "$work/bin/$name.exe" -lm || fail "$name does not build for Windows"
done

# Each contender is wine starting the .exe, given to measure as a command with its argument.
# About one run in a thousand, of the programs and of the C floors alike, ends with status 1
# under measure here, and not when run again; such a run is run once more, and said so.
. "$root/bench/alternate.sh"
measure_one() {  # measure_one MEASURE_ARGS... EXE: one run's times
  local args=("${@:1:$#-1}") exe=${*: -1}
  "$measure" "${args[@]}" "$wine" "$exe" && return 0
  echo "bench/wine: a run of $exe failed; running it again" >&2
  "$measure" "${args[@]}" "$wine" "$exe"
}

# same_output INPUT EXPECTED A B: both print EXPECTED given INPUT, and leave the same files.
same_output() {
  local input=$1 expected=$2 a=$3 b=$4
  rm -rf "$work/a" "$work/b"
  mkdir "$work/a" "$work/b"
  (cd "$work/a" && "$wine" "$a" <"$input" >"$work/a.out" 2>/dev/null) || fail "$a failed"
  (cd "$work/b" && "$wine" "$b" <"$input" >"$work/b.out" 2>/dev/null) || fail "$b failed"
  cmp -s "$work/a.out" "$expected" || fail "$a does not print what it should for $input"
  cmp -s "$work/b.out" "$expected" || fail "$b does not print what it should for $input"
  rm -f "$work/a/tabgraph.png"
  diff -r "$work/a" "$work/b" >/dev/null || fail "$a and $b leave different files for $input"
}

prompt_tabgraph='натиснiть будь-яку клавiшу...'
echo "Under $("$wine" --version), $(nproc) processors"
echo

# The table of 10^5 lines through a pipe, up to the key wait.
table_in=$work/table.in
printf '1\n100000\n1\n' >"$table_in"
(cd "$work/run" && "$wine" "$work/bin/tabgraph_min.exe" <"$table_in" >"$work/table.out")
same_output "$table_in" "$work/table.out" "$shipped/tabgraph.exe" "$work/bin/tabgraph_min.exe"
echo "1. The table: $(grep -c '^x = ' "$work/table.out") lines through a pipe, up to the key wait; median of $runs runs"
alternate "$runs" "$prompt_tabgraph" "$table_in" "$shipped/tabgraph.exe" "$work/bin/tabgraph_min.exe"
printf '  %-16s %12s\n  %-16s %12s\n  %-16s %12s   (goal: at most 0.50)\n' tabgraph "$(ms "$med_a")" \
  "printf loop" "$(ms "$med_b")" ratio "$(ratio "$med_a" "$med_b")"
echo

# Each program's dialogue, from an end-to-end case, against its C floor.
dialogues=(
  "tabgraph tabgraph/symmetric"
  "polyval polyval/keyboard_one_two_3_decimals"
  "exprval exprval/decimals_6"
  "matcount matcount/kb_3x3"
)
echo "2. Start-up: each program's whole scripted dialogue through a pipe; median of $startup_runs runs"
for d in "${dialogues[@]}"; do
  read -r program case <<<"$d"
  prog=$shipped/$program.exe
  floor=$work/bin/${program}_min.exe
  same_output "$cases/$case.in" "$cases/$case.out" "$prog" "$floor"
  until=""
  [ "$program" = tabgraph ] && until=$prompt_tabgraph
  MEASURE_OPTS=-1 alternate "$startup_runs" "$until" "$cases/$case.in" "$prog" "$floor"
  printf '  %-10s %-38s %10s   C floor %10s   ratio %s   (goal: at most 1.10)\n' "$program" \
    "($case)" "$(ms "$med_a")" "$(ms "$med_b")" "$(ratio "$med_a" "$med_b")"
done
