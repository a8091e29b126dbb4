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
# Before the tests' own prefix is made (ctest lists the GoogleTest cases first): made here, with
# wine's services kept off the caller's output, which ctest reads to its end.
if [ ! -f "$prefix/system.reg" ]; then
  mkdir -p "$(dirname "$prefix")"
  "$wine" wineboot -i >"$prefix.log" 2>&1 </dev/null
fi
exec "$wine" "$@"
