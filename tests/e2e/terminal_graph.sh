#!/usr/bin/env bash
# tabgraph's graph in real terminals, with the symmetric case's dialogue:
#   tmux   (symbols) on a tmux server of its own: the alternate screen is on while the graph is
#          shown, which reads as a plot (one x-axis row with its arrowhead and the labels below
#          it, one y-axis column, a braille curve), nothing scrolls, the table is back after the
#          key and stty -g is as before;
#   xterm  as a VT340 (sixel) on an Xvfb display of its own: a screenshot shows the yellow curve
#          and the white axes as sixel shows them (85 is carried as 33%, shown as 84), the table
#          is back after the key and stty -g is as before.
#   terminal_graph.sh CASE TABGRAPH [SHOT.png]   (xterm leaves its screenshot there when given)
# Exits 77 (skipped) when a program the case needs is not installed.
set -u
case_name=$1 tabgraph=$2 keep_shot=${3:-}
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  [ -n "${sock:-}" ] && tmux -L "$sock" -f /dev/null kill-server 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work" || exit 2
failed=0
fail() { echo "$*"; failed=1; }
need() { for p in "$@"; do command -v "$p" >/dev/null || { echo "$p is not installed"; exit 77; }; done; }
# Waits up to 10 s for the command to succeed.
wait_until() {
  for _ in $(seq 100); do "$@" && return 0; sleep 0.1; done
  return 1
}

case $case_name in
  tmux)
    need tmux
    sock="dosnum_graph_$$"
    t() { tmux -L "$sock" -f /dev/null "$@"; }
    screen() { t capture-pane -p -J -t g; }
    shows() { screen | grep -qE -- "$1"; }
    pane() { t display-message -p -t g "$1"; }
    t new-session -d -s g -x 100 -y 40 \
      "env -i PATH=/usr/bin:/bin HOME=$work TERM=xterm-256color LC_ALL=C.UTF-8 PS1='$ ' bash --norc --noprofile -i"
    wait_until shows '^\$ $' || { echo "no shell"; exit 1; }
    t send-keys -t g -l -- "stty -g > before; $tabgraph; echo \$? > status; stty -g > after"
    t send-keys -t g Enter
    wait_until shows 'а = $' || { echo "tabgraph did not start:"; screen; exit 1; }
    for answer in -1 1 0.5; do
      t send-keys -t g -l -- "$answer"
      t send-keys -t g Enter
      sleep 0.2
    done
    wait_until shows 'клавiшу\.\.\.$' || { echo "no prompt for the graph:"; screen; exit 1; }
    [ "$(pane '#{alternate_on}')" = 0 ] || fail "the alternate screen is on before the graph"
    t send-keys -t g -l x
    wait_until shows '^ *-1\.00.*-0\.50.*0\.00.*0\.50' || fail "no labels as text on the graph"
    [ "$(pane '#{alternate_on}')" = 1 ] || fail "the graph is not on the alternate screen"
    [ "$(pane '#{cursor_flag}')" = 0 ] || fail "the cursor is shown on the graph"
    stty -a -F "$(pane '#{pane_tty}')" | grep -qE -- '-icanon .*-echo ' || fail "no raw mode at the graph's key wait"
    graph=$(screen)
    # As a plot: one row of axis line ending in its arrowhead, with the labels on the row below
    # it; one column of axis line topped by its arrowhead; a curve in braille above the axis.
    plot_faults=$(export LC_ALL=C.UTF-8  # the screen's characters counted as characters
      mapfile -t lines <<<"$graph"
      axis=-1 axis_rows=0
      for i in "${!lines[@]}"; do
        line=${lines[$i]} marks=${lines[$i]//[!─┼]/}
        if [ ${#marks} -ge 40 ]; then axis=$i; axis_rows=$((axis_rows + 1)); fi
      done
      [ $axis_rows = 1 ] || { echo "$axis_rows rows of x axis"; exit; }
      [[ ${lines[$axis]} =~ ─\>\ *$ ]] || echo "no arrowhead at the x axis's end"
      [[ ${lines[$axis + 1]} =~ ^\ *-1\.00\ +-0\.50\ +0\.00\ +0\.50\ *$ ]] ||
        echo "the labels are not on the row below the axis: ${lines[$axis + 1]}"
      below=${lines[$axis + 2]} before=${below%%│*}
      column=${#before}
      [ "$before" != "$below" ] || { echo "no y axis below the labels"; exit; }
      verticals=0 top=-1
      for i in "${!lines[@]}"; do
        c=${lines[$i]:$column:1}
        [ "$c" = "│" ] && verticals=$((verticals + 1))
        [ $top = -1 ] && [ "$c" != " " ] && [ -n "$c" ] && top=$i
      done
      [ $verticals -gt 30 ] || echo "the y axis is $verticals rows long"
      [ "${lines[$top]:$column:1}" = "^" ] || echo "no arrowhead at the y axis's top"
      # Braille is U+2800..U+28FF: E2 A0..A3 in UTF-8.
      printf '%s\n' "${lines[@]:0:$axis}" | LC_ALL=C grep -q $'\xe2[\xa0-\xa3]' ||
        echo "no braille curve above the axis")
    [ -z "$plot_faults" ] || fail "$plot_faults"
    t send-keys -t g -l k
    wait_until test -s after || fail "tabgraph did not end after the key"
    [ "$(pane '#{alternate_on}')" = 0 ] || fail "the main screen is not back"
    [ "$(pane '#{cursor_flag}')" = 1 ] || fail "the cursor is not shown again"
    [ "$(pane '#{history_size}')" = 0 ] || fail "the screen scrolled ($(pane '#{history_size}') lines of history)"
    # tmux takes an APC for the pane's title: a query must not have set it.
    [[ $(pane '#{pane_title}') != *Gi=* ]] || fail "a query became the pane's title: $(pane '#{pane_title}')"
    shows '^x = -1\.000	 y = 0\.841$' || shows '^x = -1\.000 +y = 0\.841$' || fail "the table is not back"
    shows 'клавiшу\.\.\.' || fail "the prompt is not back"
    [ "$(cat status)" = 0 ] || fail "exit status $(cat status)"
    cmp -s before after || fail "stty -g differs after the graph: $(cat before) / $(cat after)"
    [ $failed = 0 ] || { echo "--- the graph:"; echo "$graph"; echo "--- after:"; screen; }
    ;;

  xterm)
    need Xvfb xterm xdotool import convert
    Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
    pids+=($!)
    wait_until test -s "$work/display" || { echo "Xvfb did not start"; exit 1; }
    export DISPLAY=":$(head -n 1 "$work/display")"
    # 100 x 40 cells of 6 x 13 at the top left; black behind grey text, so that white and yellow
    # on the screen come only from the picture.
    cat >run.sh <<EOF
stty -g > before
TERM=xterm COLORTERM= TABGRAPH_OUTPUT= LC_ALL=C.UTF-8 DISPLAY= WAYLAND_DISPLAY= "$tabgraph"
echo \$? > status
stty -g > after
sleep 60
EOF
    xterm -ti vt340 -fn fixed -bg black -fg grey50 -geometry 100x40+0+0 -e sh "$work/run.sh" &
    pids+=($!)
    window=
    wait_until eval 'window=$(xdotool search --onlyvisible --class xterm 2>/dev/null | head -n 1); [ -n "$window" ]' ||
      { echo "no xterm window"; exit 1; }
    xdotool mousemove --sync 300 200  # keys typed through XTEST go where the pointer is
    sleep 0.5
    for answer in -1 1 0.5; do
      xdotool type --delay 20 -- "$answer"
      xdotool key Return
      sleep 0.3
    done
    sleep 0.3
    xdotool type x
    # Yellow is 255,255,85, carried as 100%,100%,33% and shown as 255,255,84.
    counts() {
      import -window root "$work/shot.png" 2>/dev/null
      convert "$work/shot.png" -format %c histogram:info:- 2>/dev/null >"$work/histogram"
      yellow=$(grep -E '\( *255, *255, *84\)' "$work/histogram" | awk '{s += $1} END {print s + 0}')
      white=$(grep -E '\( *255, *255, *255\)' "$work/histogram" | awk '{s += $1} END {print s + 0}')
    }
    shown() { counts; [ "$yellow" -gt 300 ] && [ "$white" -gt 2000 ]; }
    wait_until shown || fail "no sixel picture on the screen: $yellow yellow and $white white pixels"
    [ -n "$keep_shot" ] && cp "$work/shot.png" "$keep_shot"
    xdotool type k
    wait_until test -s after || fail "tabgraph did not end after the key"
    sleep 0.3
    counts
    [ "$yellow" = 0 ] && [ "$white" = 0 ] || fail "the picture stayed after the key ($yellow yellow, $white white pixels)"
    [ "$(cat status 2>/dev/null)" = 0 ] || fail "exit status $(cat status 2>/dev/null)"
    cmp -s before after || fail "stty -g differs after the graph: $(cat before) / $(cat after)"
    ;;

  *) echo "no case $case_name"; exit 2 ;;
esac
exit $failed
