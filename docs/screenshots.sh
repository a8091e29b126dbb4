#!/usr/bin/env bash
# Takes the README's screenshots of tabgraph's graph (the symmetric case) on an Xvfb display of
# its own: in a window, in xterm as a VT340 (sixel), and in tmux inside xterm (symbols).
#   docs/screenshots.sh [BUILD]      (BUILD defaults to build; the images go to docs/images/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tabgraph=$(cd "${1:-$root/build}" && pwd)/tabgraph/tabgraph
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
echo "screenshots in $out"
