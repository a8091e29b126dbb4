#!/usr/bin/env bash
# Takes the README's screenshots of tabgraph's graph (the symmetric case) on an Xvfb display of
# its own: in a window, in xterm as a VT340 (sixel), in tmux inside xterm (symbols), and the
# Windows program's window under wine, where the Windows build and wine are there.
#   docs/screenshots.sh [BUILD [WINDOWS_BUILD]]
# BUILD defaults to build, WINDOWS_BUILD to build-windows (./dev.sh windows); the images go to
# docs/images/. wine runs in WINEPREFIX when it is set, else in a prefix made for the run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tabgraph=$(cd "${1:-$root/build}" && pwd)/tabgraph/tabgraph
tabgraph_exe=${2:-$root/build-windows}/tabgraph/tabgraph.exe
wine=/usr/lib/wine/wine64
out=$root/docs/images
work=$(mktemp -d)
pids=()
cleanup() { for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; rm -rf "$work"; }
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
while [ ! -s "$work/display" ]; do sleep 0.05; done
export DISPLAY=":$(head -n 1 "$work/display")"

# Types the symmetric case's answers and the key for the graph into the window under the pointer.
answer() {
  xdotool mousemove --sync 200 150
  sleep 0.5
  for a in -1 1 0.5; do xdotool type --delay 20 -- "$a"; xdotool key Return; sleep 0.3; done
  xdotool type x
  sleep 1.5
}
window_of() { xdotool search --sync --onlyvisible --class "$1" 2>/dev/null | head -n 1; }

# The window: tabgraph's own, with its input typed in the xterm it runs in.
xterm -fn fixed -geometry 80x20+0+0 -e env TERM=xterm LC_ALL=C.UTF-8 "$tabgraph" &
pids+=($!)
sleep 1
answer
sleep 1
import -window "$(xdotool search --sync --onlyvisible --name '^tabgraph$' | head -n 1)" "$out/graph-window.png"
kill "${pids[-1]}"
sleep 0.5

# xterm as a VT340: sixel.
xterm -ti vt340 -fn fixed -bg black -fg grey70 -geometry 100x40+0+0 \
  -e env -u DISPLAY TERM=xterm LC_ALL=C.UTF-8 sh -c "'$tabgraph'; sleep 30" &
pids+=($!)
sleep 1
answer
import -window "$(window_of xterm)" "$out/graph-sixel-xterm.png"
xdotool type k
sleep 0.5
kill "${pids[-1]}"

# tmux in xterm: symbols.
xterm -fa "DejaVu Sans Mono" -fs 9 -bg black -fg grey70 -geometry 100x40+0+0 \
  -e env -u DISPLAY TERM=xterm-256color LC_ALL=C.UTF-8 \
  tmux -L "dosnum_shots_$$" -f /dev/null new-session "'$tabgraph'; sleep 30" &
pids+=($!)
sleep 1.5
answer
import -window "$(window_of xterm)" "$out/graph-symbols-tmux.png"
xdotool type k
tmux -L "dosnum_shots_$$" kill-server 2>/dev/null || true

# The Windows program's window, under wine, with its input typed in the xterm it runs in.
if [ -f "$tabgraph_exe" ] && [ -x "$wine" ]; then
  export WINEDEBUG=-all
  own_prefix=
  if [ -z "${WINEPREFIX:-}" ]; then
    export WINEPREFIX=$work/wine own_prefix=1
    "$wine" wineboot -i >"$work/wineboot.log" 2>&1
  fi
  xterm -fn fixed -geometry 80x20+0+0 -e env LC_ALL=C.UTF-8 "$wine" "$tabgraph_exe" &
  pids+=($!)
  sleep 3
  answer
  sleep 1
  import -window "$(xdotool search --sync --onlyvisible --name '^tabgraph$' | head -n 1)" "$out/graph-window-windows.png"
  xdotool type k
  sleep 1
  kill "${pids[-1]}" 2>/dev/null || true
  [ -z "$own_prefix" ] || "$(dirname "$wine")/wineserver" -k 2>/dev/null || true
else
  echo "no Windows window: $tabgraph_exe or $wine is missing (./dev.sh windows)"
fi
echo "screenshots in $out"
