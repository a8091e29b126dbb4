#!/usr/bin/env bash
# What the window tests of the Windows program share for the length of a test run: a virtual X
# server, and a wine prefix of their own whose every program has that display. Under wine, the
# first program in a prefix starts the process that keeps the desktop, on that program's display
# or on none; a desktop without a display stays a while after it, and windows cannot be made
# meanwhile. So nothing runs here without the display, and the tests use one display, not one each.
#   wine_display.sh start|stop STATE_DIR WINE PREFIX [WIDTHxHEIGHT]
# start: an Xvfb of that screen (1280x1024 unless given) on a free display, its number in
# STATE_DIR/display; a fresh prefix with its wineserver kept up, and the desktop started on the
# display. stop: ends that wineserver and that Xvfb.
set -u
action=$1 state=$2 wine=$3 prefix=$4 size=${5:-1280x1024}
make_prefix=$(dirname "$0")/../windows_console/wine_prefix.sh
case $action in
  start)
    [ -x "$wine" ] || { echo "wine not found: the window tests need Debian's wine64 (./dev.sh windows installs it)"; exit 77; }
    command -v Xvfb >/dev/null || { echo "Xvfb is not installed (Debian's xvfb): the window tests are skipped"; exit 77; }
    mkdir -p "$state"
    rm -f "$state/display" "$state/display.new" "$state/pid"
    # Detached from this script's output, which the test runner waits on.
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$state/display.new" </dev/null >/dev/null 2>&1 &
    echo $! > "$state/pid"
    for _ in $(seq 100); do
      [ -s "$state/display.new" ] && break
      sleep 0.1
    done
    [ -s "$state/display.new" ] || { echo "Xvfb did not start"; exit 1; }
    export DISPLAY=":$(head -n 1 "$state/display.new")"

    bash "$make_prefix" make "$wine" "$prefix" "$DISPLAY" || exit 1
    echo "$DISPLAY" > "$state/display"
    echo "display $DISPLAY, prefix $prefix"
    ;;
  stop)
    bash "$make_prefix" stop "$wine" "$prefix" >/dev/null
    [ -f "$state/pid" ] && kill "$(cat "$state/pid")" 2>/dev/null
    rm -f "$state/pid" "$state/display" "$state/display.new"
    exit 0
    ;;
esac
