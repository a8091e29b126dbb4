#!/usr/bin/env bash
# Runs a command that must print exactly the expected line on standard output, nothing on
# standard error, and exit with status 0.
#   expect_line.sh EXPECTED COMMAND [ARGUMENTS...]
set -u
expected=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$@" > "$work/out" 2> "$work/err"
status=$?
failed=0
if ! printf '%s\n' "$expected" | cmp -s - "$work/out"; then
  echo "printed:"; cat "$work/out"; echo "expected: $expected"; failed=1
fi
[ -s "$work/err" ] && { echo "standard error:"; cat "$work/err"; failed=1; }
[ "$status" = 0 ] || { echo "exit status $status"; failed=1; }
exit $failed
