#!/usr/bin/env bash
# Runs one scripted dialogue of a program and compares what it did with what it should do.
#   run_case.sh PROGRAM CASE PTY_RUN
# CASE is the path without extension. CASE.in is standard input and CASE.out the whole standard
# output. Optional: CASE.err (standard error, empty when absent), CASE.status (exit status, 0
# when absent), CASE.files/ (copied into the empty working folder first), CASE.result/ (files the
# working folder must then hold, byte for byte), CASE.pty (run on a pseudo-terminal; standard
# error then shows on the terminal too, and CASE.out is the whole screen). E2E_WRAPPER, when set,
# is a command the program runs under (valgrind, say).
set -u
program=$1 case=$2 pty_run=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[ -d "$case.files" ] && cp -R "$case.files/." "$work/"
expected_status=0
[ -f "$case.status" ] && expected_status=$(tr -d ' \n' < "$case.status")

cd "$work" || exit 2
export LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY
if [ -f "$case.pty" ]; then
  "$pty_run" "$case.in" ${E2E_WRAPPER:-} "$program" > "$work/.stdout" 2> "$work/.stderr"
else
  ${E2E_WRAPPER:-} "$program" < "$case.in" > "$work/.stdout" 2> "$work/.stderr"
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
exit $failed
