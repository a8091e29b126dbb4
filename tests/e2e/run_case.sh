#!/usr/bin/env bash
# Runs one scripted dialogue of a program and compares what it did with what it should do.
#   run_case.sh PROGRAM CASE PTY_RUN [PNG_COMPARE]
# CASE is the path without extension. CASE.in is standard input and CASE.out the whole standard
# output. Optional: CASE.args (the program's arguments, one a line; none when absent), CASE.err
# (standard error, empty when absent), CASE.status (exit status, 0
# when absent), CASE.files/ (copied into the empty working folder first), CASE.result/ (files the
# working folder must then hold, byte for byte), CASE.pty (run on a pseudo-terminal; standard
# error then shows on the terminal too, and CASE.out is the whole screen; TERM is dumb there, so
# that a graph goes to its file and not onto that terminal), CASE.png (the picture
# the program must leave as PROGRAM.png, compared pixel by pixel with PNG_COMPARE and then byte
# for byte; on a mismatch
# CASE.actual.png and CASE.diff.png are left in the folder the runner was started in).
# E2E_WRAPPER, when set, is a command the program runs under (valgrind, say). E2E_UPDATE_GOLDEN=1
# replaces each CASE.png with the picture of the run: a deliberate step, to be reviewed.
set -u
program=$1 case=$2 pty_run=$3 png_compare=${4:-}
started_in=$PWD
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[ -d "$case.files" ] && cp -R "$case.files/." "$work/"
expected_status=0
[ -f "$case.status" ] && expected_status=$(tr -d ' \n' < "$case.status")
args=()
[ -f "$case.args" ] && mapfile -t args < "$case.args"

cd "$work" || exit 2
export LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY
if [ -f "$case.pty" ]; then
  TERM=dumb "$pty_run" "$case.in" ${E2E_WRAPPER:-} "$program" "${args[@]}" > "$work/.stdout" 2> "$work/.stderr"
else
  ${E2E_WRAPPER:-} "$program" "${args[@]}" < "$case.in" > "$work/.stdout" 2> "$work/.stderr"
fi
status=$?

failed=0
if ! diff -u --label expected --label actual "$case.out" "$work/.stdout" > "$work/.diff"; then
  echo "standard output differs:"; cat "$work/.diff"; failed=1
fi
expected_err=/dev/null
[ -f "$case.err" ] && expected_err="$case.err"
if ! diff -u --label expected --label actual "$expected_err" "$work/.stderr" > "$work/.diff"; then
  echo "standard error differs:"; cat "$work/.diff"; failed=1
fi
if [ "$status" != "$expected_status" ]; then
  echo "exit status $status, expected $expected_status"; failed=1
fi
if [ -d "$case.result" ]; then
  for want in "$case.result"/*; do
    name=$(basename "$want")
    if ! cmp "$want" "$work/$name"; then
      echo "$name differs from the expected file"; failed=1
    fi
  done
fi
if [ -f "$case.png" ]; then
  picture="$work/$(basename "$program").png"
  keep="$started_in/$(basename "$case")"
  if [ ! -f "$picture" ]; then
    echo "$(basename "$picture") was not written"; failed=1
  elif [ "${E2E_UPDATE_GOLDEN:-}" = 1 ]; then
    cp "$picture" "$case.png" && echo "updated $case.png"
  elif [ -z "$png_compare" ]; then
    echo "no png_compare given for $case.png"; failed=1
  elif ! "$png_compare" "$case.png" "$picture" "$keep.diff.png"; then
    cp "$picture" "$keep.actual.png"
    echo "the picture differs from $case.png: see $keep.actual.png and $keep.diff.png"; failed=1
  elif ! cmp -s "$case.png" "$picture"; then
    # Every build writes the same file, not only the same pixels: the PNG settings are ours.
    cp "$picture" "$keep.actual.png"
    echo "$(basename "$picture") has the pixels of $case.png but not its bytes: see $keep.actual.png"; failed=1
  fi
fi
exit $failed
