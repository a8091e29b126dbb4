#!/usr/bin/env bash
# tabgraph's graph on a real terminal made lower while it shows: once the graph is gone, the main
# screen must be as it was, the cursor where it was before the graph (or on the bottom row, with
# the rows above it moved up, where the window is now lower than that row), and the terminal's
# modes, cursor and main screen as the shell left them. Each run is compared with a run without
# the resize.
#   graph_resize.sh CASE BUILD_DIR   (tabgraph is BUILD_DIR/tabgraph/tabgraph)
# CASE: sixel (xterm as a VT340 under Xvfb), symbols (the same xterm, symbols forced), tmux.
# Exits 77 (skipped) where xterm, Xvfb and xdotool, or tmux, are missing.
set -u
case_name=$1 tabgraph=$(cd "$2" && pwd)/tabgraph/tabgraph
work=$(mktemp -d)
pids=()
tmux_() { tmux -S "$work/tmux.socket" -f /dev/null "$@"; }
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null; done
  [ "$case_name" = tmux ] && tmux_ kill-server 2> /dev/null
  rm -rf "$work"
}
trap cleanup EXIT

case $case_name in
  sixel | symbols)
    for tool in xterm Xvfb xdotool; do
      command -v $tool > /dev/null || { echo "$tool is not installed"; exit 77; }
    done
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3> "$work/display" > /dev/null 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
    [ -s "$work/display" ] || { echo "Xvfb did not start"; exit 77; }
    export DISPLAY=":$(head -n 1 "$work/display")"
    ;;
  tmux) command -v tmux > /dev/null || { echo "tmux is not installed"; exit 77; } ;;
  *) echo "no case $case_name"; exit 2 ;;
esac
output=
[ "$case_name" = symbols ] && output=symbols

# In the terminal: two lines of the shell, tabgraph, and then what the terminal says of itself:
# the cursor shown (DECRQM 25), the main screen (DECRQM 1049), the cursor's place, its size.
cat > "$work/inner.sh" << EOF
#!/usr/bin/env bash
out=\$1
echo "shell line 1"; echo "shell line 2"
stty -g > "\$out.modes_before"
env -u DISPLAY -u WAYLAND_DISPLAY -u TMUX TERM=\${TERM_FOR_TABGRAPH:-xterm} LC_ALL=C.UTF-8 \
  TABGRAPH_OUTPUT=$output "$tabgraph"
echo \$? > "\$out.status"
stty -g > "\$out.modes_after"
stty -echo -icanon
printf '\e[?25\$p\e[?1049\$p\e[6n'
IFS= read -r -t 5 -d R replies
stty "\$(cat "\$out.modes_before")"
printf '%s' "\$replies" | tr '\033' '^' > "\$out.replies"
stty size > "\$out.size"
[ -n "\${PRINT_SCREEN:-}" ] && printf '\e[i'  # xterm prints the screen through printerCommand
sleep 0.5
touch "\$out.done"
sleep 60
EOF
chmod +x "$work/inner.sh"

failed=0
fail() { echo "$*"; failed=1; }

# One run: the dialogue typed, a key for the graph, the window made `rows` rows high, one height
# after the other (none: left as it is), a key that ends the program; then the screen in
# NAME.screen, one line a row.
run() {
  local name=$1 rows=$2 out="$work/$1"
  if [ "$case_name" = tmux ]; then
    tmux_ new-session -d -x 100 -y 40 "TERM_FOR_TABGRAPH=screen $work/inner.sh $out"
    type_() { tmux_ send-keys -l -- "$1"; }
    enter_() { tmux_ send-keys Enter; }
  else
    # The font's cells are 6 x 13 pixels: 40 rows, and then the rows asked for.
    PRINT_SCREEN=1 xterm -ti vt340 -fn fixed -geometry 100x40+0+0 \
      -xrm "XTerm*printerCommand: cat > $out.screen" -xrm 'XTerm*printAttributes: 0' \
      -e "$work/inner.sh" "$out" &
    pids+=($!)
    local window
    window=$(xdotool search --sync --onlyvisible --pid "${pids[-1]}" | head -n 1)
    xdotool windowfocus --sync "$window" 2> /dev/null
    type_() { xdotool type --window "$window" --delay 20 -- "$1"; }
    enter_() { xdotool key --window "$window" Return; }
  fi
  sleep 1
  for answer in -1 1 0.5; do type_ "$answer"; enter_; sleep 0.3; done
  type_ x
  sleep 2  # the graph is shown
  local height
  for height in ${rows//,/ }; do
    [ "$height" = none ] && break
    if [ "$case_name" = tmux ]; then tmux_ resize-window -y "$height"
    else xdotool windowsize "$window" 604 $((height * 13 + 4)); fi
    sleep 1  # and drawn again
  done
  type_ k
  for _ in $(seq 100); do [ -e "$out.done" ] && break; sleep 0.1; done
  [ -e "$out.done" ] || { fail "$name: the terminal did not come back"; return; }
  if [ "$case_name" = tmux ]; then
    tmux_ capture-pane -p > "$out.screen"
    tmux_ kill-server
  fi
  sed -i 's/ *$//' "$out.screen"
}

run reference none
[ -s "$work/reference.screen" ] || { echo "the reference run gave no screen"; exit 1; }
# The reference: the cursor after "натиснiть будь-яку клавiшу..." on the row `row`, the program's
# first row `first`.
# The replies, ESC written as ^ and the report's final R taken by read: ^[?25;1$y^[?1049;2$y^[16;60
replies=$(cat "$work/reference.replies")
IFS=';' read -r row col <<< "${replies##*^[}"
first=$(grep -n '^Програма табулювання' "$work/reference.screen" | head -n 1 | cut -d: -f1)
[ -n "$row" ] && [ -n "$first" ] || { echo "the reference run is not as expected:"; cat "$work/reference.screen"; exit 1; }
grep -q 'клавiшу\.\.\.$' <(sed -n "${row}p" "$work/reference.screen") || fail "reference: the cursor is not after the prompt"

# Lower, still as high as the cursor's row; lower than that; and lower, then higher again (as a
# window's edge dragged): the cursor after the prompt, on the lowest height's bottom row or above.
for rows in 30 10 10,20; do
  name=made_${rows//,/_then_}_rows_high
  run "$name" "$rows"
  out="$work/$name"
  [ -e "$out.done" ] || continue
  [ "$(cat "$out.status")" = 0 ] || fail "$name: status $(cat "$out.status")"
  cmp -s "$out.modes_before" "$out.modes_after" || fail "$name: the terminal's modes changed"
  height=$(cut -d' ' -f1 "$out.size")
  [ "$height" = "${rows##*,}" ] || fail "$name: the terminal has $height rows, not ${rows##*,}"
  lowest=${rows%%,*}
  replies=$(cat "$out.replies")
  if [ "$case_name" != tmux ]; then  # tmux does not answer DECRQM
    case $replies in *'^[?25;1$y'*) ;; *) fail "$name: the cursor is not shown ($replies)" ;; esac
    case $replies in *'^[?1049;2$y'*) ;; *) fail "$name: not on the main screen ($replies)" ;; esac
  fi
  # Where the cursor must be, and the reference's rows that must be on the screen above it: all of
  # them down to the cursor where they fit, else the program's last rows ending on the cursor's row.
  want_row=$row from=1
  if [ "$row" -gt "$lowest" ]; then
    want_row=$lowest
    # Where the window grew again, a terminal may have given the rows back (tmux does).
    IFS=';' read -r now _ <<< "${replies##*^[}"
    [ "$height" != "$lowest" ] && [ "$now" -gt "$lowest" ] && [ "$now" -le "$row" ] && want_row=$now
    from=$((row - want_row + 1))
    [ "$from" -lt "$first" ] && from=$first
  fi
  [ "${replies##*^[}" = "$want_row;$col" ] || fail "$name: the cursor is at ${replies##*^[}, expected $want_row;$col"
  shown_from=$((want_row - (row - from)))
  if ! diff <(sed -n "${from},${row}p" "$work/reference.screen") \
            <(sed -n "${shown_from},${want_row}p" "$out.screen") > "$work/diff"; then
    fail "$name: the main screen is not as it was (rows $from-$row of the run without the resize, then rows $shown_from-$want_row):"
    cat "$work/diff"
  fi
done
exit $failed
