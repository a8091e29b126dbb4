#!/usr/bin/env bash
# Runs one row of tests/e2e/bad_input.table under wine: bad_input.sh with the wrappers in BIN_DIR
# that start the Windows programs. Rows that cannot apply to a Windows program are skipped (77),
# by name, with the reason.
#   wine_bad_input.sh TABLE ROW BIN_DIR PTY_RUN
set -u
table=$1 row=$2 bin=$3 pty_run=$4
here=$(cd "$(dirname "$0")" && pwd)
line=$(grep -E "^$row[[:space:]]+\|" "$table") || { echo "no row $row"; exit 2; }
IFS='|' read -r _ _ mode files _ <<<"$line"
mode=$(echo $mode) files=$(echo $files)
case $mode in
  nobody) echo "skipped: $row runs as another Unix user (setpriv), which has no Windows counterpart here"; exit 77 ;;
  ctrlc) echo "skipped: $row types Ctrl-C on a Unix pseudo-terminal, which a Windows program under wine does not see as its console"; exit 77 ;;
  sighup) echo "skipped: $row sends the POSIX signal SIGHUP, which a Windows program does not receive"; exit 77 ;;
esac
case $files in
  *=zero) echo "skipped: $row links the file to /dev/zero, a Unix device that Windows has no name for"; exit 77 ;;
esac
exec bash "$here/../e2e/bad_input.sh" "$table" "$row" "$bin" "$pty_run"
