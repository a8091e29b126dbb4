#!/usr/bin/env bash
# Takes the README's screenshots of tabgraph's graph (the symmetric case) on an Xvfb display of
# its own: in a window, in xterm as a VT340 (sixel), in tmux inside xterm at 80 x 24 (symbols),
# and in the Linux console's character set (TERM=linux, 80 x 25); then the same graph's text at
# 80 x 24, ours (braille and ASCII, from tmux) and gnuplot's dumb terminal's, for
# docs/graph-in-text.md; the Windows program's window under wine, where the Windows build and
# wine are there; and the browser page in headless chromium (docs/web_screenshots.js: polyval
# mid-dialogue with the files panel, tabgraph's graph window over the page, and both on a phone),
# where the programs' modules are there.
#   docs/screenshots.sh [--web-only] [BUILD [WINDOWS_BUILD]]
# BUILD defaults to build, WINDOWS_BUILD to build-windows (./dev.sh windows); the browser's
# modules are taken from WEB_MODULES, build-web/site-modules by default (packaging/build_web.sh).
# --web-only takes the browser page's screenshots alone, without Xvfb. The images go to
# docs/images/. wine runs in WINEPREFIX when it is set, else in a prefix made for the run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
web_only=
if [ "${1:-}" = --web-only ]; then
  web_only=1
  shift
fi
web_modules=${WEB_MODULES:-$root/build-web/site-modules}
out=$root/docs/images
work=$(mktemp -d)
pids=()
cleanup() { for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; rm -rf "$work"; }
trap cleanup EXIT

# The browser page: the site written from the modules into the work folder, opened from there.
web_shots() {
  "$root/web/assemble.sh" "$web_modules" "$work/site"
  node "$root/docs/web_screenshots.js" "$work/site" "$out"
}
if [ -n "$web_only" ]; then
  [ -f "$web_modules/tabgraph.js" ] ||
    { echo "no $web_modules/tabgraph.js: packaging/build_web.sh build-web build-web/site-modules" >&2; exit 1; }
  web_shots
  echo "screenshots in $out"
  exit 0
fi

tabgraph=$(cd "${1:-$root/build}" && pwd)/tabgraph/tabgraph
tabgraph_exe=${2:-$root/build-windows}/tabgraph/tabgraph.exe
wine=/usr/lib/wine/wine64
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

# tmux in xterm, 80 x 24 with no status line: symbols.
printf 'set -g status off\n' >"$work/tmux.conf"
xterm -fa "DejaVu Sans Mono" -fs 11 -bg black -fg grey70 -geometry 80x24+0+0 \
  -e env -u DISPLAY TERM=xterm-256color LC_ALL=C.UTF-8 \
  tmux -L "dosnum_shots_$$" -f "$work/tmux.conf" new-session "'$tabgraph'; sleep 30" &
pids+=($!)
sleep 1.5
answer
import -window "$(window_of xterm)" "$out/graph-symbols-tmux.png"
xdotool type k
tmux -L "dosnum_shots_$$" kill-server 2>/dev/null || true
kill "${pids[-1]}" 2>/dev/null || true
sleep 0.5

# The Linux console's character set (the IBM PC's: half blocks and lines, no braille), 80 x 25.
xterm -fa "DejaVu Sans Mono" -fs 11 -bg black -fg grey70 -geometry 80x25+0+0 \
  -e env -u DISPLAY TERM=linux TABGRAPH_OUTPUT=symbols LC_ALL=C.UTF-8 sh -c "'$tabgraph'; sleep 30" &
pids+=($!)
sleep 1
answer
import -window "$(window_of xterm)" "$out/graph-symbols-linux.png"
xdotool type k
kill "${pids[-1]}" 2>/dev/null || true

# The text of the graph at 80 x 24: ours from a tmux pane (no colours), gnuplot's dumb terminal
# with the same function, samples and axes.
text_of() {  # text_of FILE ENV...
  local file=$1 sock="dosnum_text_$$_$(basename "$1" .txt)"
  shift
  tmux -L "$sock" -f "$work/tmux.conf" new-session -d -x 80 -y 24 \
    "env -u DISPLAY TABGRAPH_OUTPUT=symbols $* '$tabgraph'; sleep 30"
  sleep 0.5
  for a in -1 1 0.5; do tmux -L "$sock" send-keys -- "$a" Enter; sleep 0.3; done
  tmux -L "$sock" send-keys x
  sleep 1
  tmux -L "$sock" capture-pane -p | sed 's/[[:space:]]*$//' >"$file"
  tmux -L "$sock" kill-server
}
text_of "$out/graph-text-braille.txt" TERM=xterm LC_ALL=C.UTF-8
text_of "$out/graph-text-ascii.txt" TERM=xterm LC_ALL=C
if command -v gnuplot >/dev/null; then
  cat >"$work/dumb.gp" <<'GNUPLOT'
set terminal dumb 80 24
set xrange [-1:1]
set yrange [-1.1:1.1]
set xzeroaxis
set yzeroaxis
set key off
plot sin(x)/x with lines, "-" with points pt "o"
-1 0.841
-0.5 0.959
0 1
0.5 0.959
e
GNUPLOT
  gnuplot "$work/dumb.gp" | sed 's/[[:space:]]*$//' >"$out/graph-text-gnuplot.txt"
fi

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
if [ -f "$web_modules/tabgraph.js" ]; then
  web_shots
else
  echo "no browser page: $web_modules/tabgraph.js is missing (packaging/build_web.sh)"
fi
echo "screenshots in $out"
