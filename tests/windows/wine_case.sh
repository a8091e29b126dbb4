#!/usr/bin/env bash
# Runs one end-to-end case of tests/e2e under wine: run_case.sh with the Windows program, through
# the wrapper in BIN_DIR that starts PROGRAM.exe under wine. Cases that cannot apply to a Windows
# program are skipped (77), by name, with the reason.
#   wine_case.sh BIN_DIR PROGRAM CASE PTY_RUN PNG_COMPARE
set -u
bin=$1 program=$2 case=$3 pty_run=$4 png_compare=$5
here=$(cd "$(dirname "$0")" && pwd)
[ -x "$bin/$program" ] || { echo "no $program under $bin"; exit 2; }
if [ -f "$case.pty" ]; then
  echo "skipped: $(basename "$case") runs on a Unix pseudo-terminal, which a Windows program under wine does not see as its console"
  exit 77
fi
# With no display, the Linux program's graph goes to its file without a word; the Windows one, which
# finds no desktop there, says so first (wine_no_desktop.sh). The cases are about the file.
export TABGRAPH_OUTPUT=png
exec bash "$here/../e2e/run_case.sh" "$bin/$program" "$case" "$pty_run" "$png_compare"
