#!/usr/bin/env bash
# The virtual X server that the window tests of the Windows program share, for the length of a
# test run: under wine, a program's window system keeps to the display of the desktop it first
# met, so the tests use one display rather than one each.
#   wine_display.sh start|stop STATE_DIR [WIDTHxHEIGHT]
# start: an Xvfb of that screen (1280x1024 unless given) on a free display; its number goes to STATE_DIR/display, its process to
# STATE_DIR/pid. stop: ends that Xvfb.
set -u
action=$1 state=$2 size=${3:-1280x1024}
case $action in
  start)
    command -v Xvfb >/dev/null || { echo "Xvfb is not installed (Debian's xvfb): the window tests are skipped"; exit 77; }
    mkdir -p "$state"
    rm -f "$state/display" "$state/pid"
    # Detached from this script's output, which the test runner waits on.
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$state/display.new" </dev/null >/dev/null 2>&1 &
    echo $! > "$state/pid"
    for _ in $(seq 100); do
      [ -s "$state/display.new" ] && break
      sleep 0.1
    done
    [ -s "$state/display.new" ] || { echo "Xvfb did not start"; exit 1; }
    echo ":$(head -n 1 "$state/display.new")" > "$state/display"
    echo "display $(cat "$state/display")"
    ;;
  stop)
    [ -f "$state/pid" ] && kill "$(cat "$state/pid")" 2>/dev/null
    rm -f "$state/pid" "$state/display" "$state/display.new"
    exit 0
    ;;
esac
