#!/usr/bin/env bash
# Runs a Windows program of this build under wine, in the tests' prefix (wine_prefix.sh):
#   wine_run.sh WINE PREFIX PROGRAM.exe [ARGS...]
# Exits 77 (skipped) where wine is missing.
set -u
wine=$1 prefix=$2
shift 2
[ -x "$wine" ] || { echo "wine not found: these tests need Debian's wine64 (./dev.sh windows installs it)" >&2; exit 77; }
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
exec "$wine" "$@"
