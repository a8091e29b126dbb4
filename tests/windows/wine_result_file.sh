#!/usr/bin/env bash
# Runs one case of tests/e2e/result_file.sh under wine, with the wrappers in WINE_BUILD
# (WINE_BUILD/<program>/<program>) that start the Windows programs. The signal cases, which
# strace delivers as POSIX signals, do not apply to a Windows program and are skipped (77).
#   wine_result_file.sh CASE WINE_BUILD
set -u
case_name=$1 build=$2
here=$(cd "$(dirname "$0")" && pwd)
case $case_name in
  signal_*) echo "skipped: $case_name delivers a POSIX signal through strace, which a Windows program does not receive"; exit 77 ;;
esac
exec bash "$here/../e2e/result_file.sh" "$case_name" "$build"
