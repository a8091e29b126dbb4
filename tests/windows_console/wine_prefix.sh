#!/usr/bin/env bash
# The wine prefix that the Windows build's tests share, made once per test run.
#   wine_prefix.sh make|stop WINE PREFIX [DISPLAY]
# make: a fresh prefix (wineboot) with a wineserver kept up until stop, so that each case does not
# start one of its own; with no display unless one is given, where wine then keeps its desktop.
# stop: ends that prefix's wineserver.
set -u
action=$1 wine=$2 prefix=$3 display=${4:-}
[ -x "$wine" ] || { echo "wine not found: these tests need Debian's wine64 (./dev.sh windows installs it)"; exit 77; }
server=$(dirname "$wine")/wineserver
[ -x "$server" ] || server=wineserver
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
[ -n "$display" ] && export DISPLAY=$display
case $action in
  make)
    "$server" -k 2>/dev/null
    rm -rf "$prefix"
    mkdir -p "$(dirname "$prefix")"
    # wineboot's services keep a pipe open: its output goes to a file.
    "$wine" wineboot -i >"$prefix.log" 2>&1 || { cat "$prefix.log"; echo "wineboot failed"; exit 1; }
    "$server" -w
    "$server" -p </dev/null >/dev/null 2>&1
    # wine's services (winedevice) and the desktop start with the first program and keep its
    # standard output open: started here, they keep /dev/null, and no test's output stays open
    # after it.
    "$wine" cmd /c exit </dev/null >/dev/null 2>&1
    [ -f "$prefix/system.reg" ] || { cat "$prefix.log"; echo "no prefix made in $prefix"; exit 1; }
    ;;
  stop)
    [ -d "$prefix" ] && "$server" -k 2>/dev/null
    exit 0
    ;;
esac
