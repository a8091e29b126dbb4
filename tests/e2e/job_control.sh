#!/usr/bin/env bash
# Ctrl-Z under a real job-control shell (bash in tmux, on a tmux server of its own): the program
# must stop with the terminal as the shell left it, the shell must show the job as stopped, fg
# must resume the wait or the question where it was, and the program must then end as usual.
#   job_control.sh CASE BUILD_DIR   (the programs are BUILD_DIR/<program>/<program>)
# Exits 77 (skipped) when tmux is not installed.
set -u
case_name=$1 bin=$2
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 77; }

# name: program, answers before the stop, the screen's last line where the program then waits
# (grep -E), what is typed at the stop, then after fg: what is typed, the text the screen must then
# show, the exit status; graph=1 where the stop comes while the graph is on the terminal's
# alternate screen, which must be left for the shell and taken again after fg, the graph redrawn;
# blocked= where the program's output is blocked at the stop: by XOFF (Ctrl-S), or by a terminal
# that reads nothing (the tmux server stopped) while the graph is drawn again and again.
case $case_name in
  key_wait)       program=exprval  before='3\n' at='Нажмите любую клавишу$' partial='' \
                  after='x' shows='0\.280' status=0 ;;
  key_wait_graph) program=tabgraph before='0\n1\n0.5\n' at='клавiшу\.\.\.$' partial='' \
                  after='xx' shows='^x = 0\.500' status=0 ;;
  graph_wait)     program=tabgraph before='0\n1\n0.5\nx' at='^0\.00 ' partial='' \
                  after='x' shows='^x = 0\.500' status=0 graph=1 ;;
  graph_xoff)     program=tabgraph before='0\n1\n0.5\nx' at='^0\.00 ' partial='' \
                  after='x' shows='^x = 0\.500' status=0 graph=1 blocked=xoff ;;
  graph_unread)   program=tabgraph before='0\n1\n0.5\nx' at='^0\.00 ' partial='' \
                  after='x' shows='^x = 0\.500' status=0 graph=1 blocked=unread ;;
  question_int)   program=exprval  before='' at='вывести на экран *$' partial='1' \
                  after='0\nx' shows='^0\.2802816033$' status=0 ;;
  question_real)  program=polyval  before='3\n2\n' at='^X1=$' partial='-1,' \
                  after='5\n2\nx' shows='X1=-1\.500 равно: -55\.046' status=0 ;;
  # Started with &: the program stops before it changes the terminal, and fg lets it go on.
  background)     program=exprval  before='' at='' partial='' \
                  after='4\nx' shows='^0\.2803$' status=0 ;;
  *) echo "no case $case_name"; exit 2 ;;
esac

work=$(mktemp -d)
# A tmux server of its own, its socket in the folder: tmux leaves the file when the server ends.
tmux_() { tmux -S "$work/tmux.socket" -f /dev/null "$@"; }
program_pid= shell_pid= server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill -CONT "$server_pid" 2>/dev/null
  [ -n "$program_pid" ] && kill -KILL "$program_pid" 2>/dev/null
  tmux_ kill-server 2>/dev/null
  for _ in $(seq 20); do [ -n "$shell_pid" ] && kill -0 "$shell_pid" 2>/dev/null || break; sleep 0.1; done
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work" || exit 2

screen() { tmux_ capture-pane -p -J -S - -t jobs; }
# Waits until the screen matches the pattern (grep -E); fails the case after 10 s.
wait_for() {
  for _ in $(seq 100); do
    screen | grep -qE -- "$1" && return 0
    sleep 0.1
  done
  echo "the screen never showed /$1/:"; screen; exit 1
}
# Types the keys (printf %b), a line end as Enter, each after the program has gone quiet.
type_keys() {
  printf '%b' "$1" | while IFS= read -r -n 1 key; do
    if [ -z "$key" ]; then tmux_ send-keys -t jobs Enter; else tmux_ send-keys -t jobs -l -- "$key"; fi
    [ -z "$key" ] && sleep 0.3
  done
}
run() { tmux_ send-keys -t jobs -l -- "$1"; tmux_ send-keys -t jobs Enter; }
state() { ps -o stat= -p "$program_pid" 2>/dev/null | tr -d ' '; }
alternate() { tmux_ display-message -p -t jobs '#{alternate_on}'; }
# Waits up to 5 s for the program's state to match the pattern (grep -E).
wait_state() {
  for _ in $(seq 50); do
    state | grep -qE -- "$1" && return 0
    sleep 0.1
  done
  return 1
}

tmux_ new-session -d -s jobs -x 120 -y 50 \
  "env -i PATH=/usr/bin:/bin HOME=$work TERM=xterm LC_ALL=C.UTF-8 PS1='$ ' HISTFILE= bash --norc --noprofile -i"
wait_for '^\$ $'
run "stty -g > before"
if [ "$case_name" = background ]; then run "$bin/$program/$program &"; else run "$bin/$program/$program"; fi
shell_pid=$(tmux_ display-message -p -t jobs '#{pane_pid}')
for _ in $(seq 50); do
  program_pid=$(ps -o pid= --ppid "$shell_pid" | tr -d ' ' | head -n 1)
  [ -n "$program_pid" ] && break
  sleep 0.1
done
[ -n "$program_pid" ] || { echo "$program did not start"; screen; exit 1; }

failed=0
tty=$(ps -o tty= -p "$program_pid" | tr -d ' ')
if [ "$case_name" != background ]; then
  sleep 0.3
  type_keys "$before"
  wait_for "$at"
  sleep 0.3
  type_keys "$partial"
  sleep 0.3
  if [ -z "${blocked:-}" ]; then
    tmux_ send-keys -t jobs C-z
  else
    # The stop comes as a signal: a typed Ctrl-Z would start output stopped by XOFF again itself.
    if [ "$blocked" = xoff ]; then
      tmux_ send-keys -t jobs C-s
      sleep 0.3
    else
      server_pid=$(tmux_ display-message -p '#{pid}')
      kill -STOP "$server_pid"
      # Each drawing some 7 KB: far more than the queue holds (some 64 KB).
      for _ in $(seq 25); do kill -WINCH "$program_pid"; sleep 0.15; done
    fi
    kill -TSTP "$program_pid"
    wait_state '^T' || { echo "the program did not stop with its output blocked (state $(state))"; failed=1; }
    if [ -n "$server_pid" ]; then
      kill -CONT "$server_pid"
      server_pid=
    fi
  fi
  wait_for 'Stopped'
fi
wait_state '^T' || { echo "the program is not stopped (state $(state))"; failed=1; }
[ "$(alternate)" = 0 ] || { echo "the shell is left on the alternate screen"; failed=1; }
# The terminal as the shell has it now: nothing of the program's settings.
stty -F "/dev/$tty" -a | grep -qE -- '-noflsh' ||
  { echo "the stopped program left its settings on the terminal:"; stty -F "/dev/$tty" -a; failed=1; }
run "jobs -l > jobs; stty -g > during"
wait_for '^\$ $'
grep -q "$program_pid Stopped" jobs || { echo "the shell does not show the job as stopped:"; cat jobs; failed=1; }

run "fg"
wait_state '^S.*\+' || { echo "the program is not waiting in the foreground after fg (state $(state))"; failed=1; }
sleep 0.3
if [ "${graph:-0}" = 1 ]; then
  [ "$(alternate)" = 1 ] || { echo "the graph is not back on the alternate screen after fg"; failed=1; }
  screen | grep -qE -- '^0\.00 ' || { echo "the graph is not drawn again after fg:"; screen; failed=1; }
fi
if [ "$case_name" = background ]; then
  :
elif [ -z "$partial" ]; then
  # Raw mode again at the key wait.
  stty -F "/dev/$tty" -a | grep -qE -- '-icanon .*-echo ' ||
    { echo "not in raw mode after fg:"; stty -F "/dev/$tty" -a; failed=1; }
else
  # The prompt and what was typed of the answer are shown again.
  screen | grep -qF -- "$partial" ||
    { echo "what was typed before the stop is not shown again"; failed=1; }
fi
# One key at a time: a key wait takes every byte that comes at once as one key.
printf '%b' "$after" | while IFS= read -r -n 1 key; do
  type_keys "${key:-\n}"
  sleep 0.3
done
run 'echo "$?" > status; stty -g > after'
wait_for '^\$ $'
for _ in $(seq 50); do [ -s after ] && break; sleep 0.1; done

screen | grep -qE -- "$shows" || { echo "the screen does not show /$shows/"; failed=1; }
[ "$(cat status 2>/dev/null)" = "$status" ] || { echo "exit status $(cat status 2>/dev/null), expected $status"; failed=1; }
cmp -s before during || { echo "terminal settings while stopped differ:"; cat before during; failed=1; }
cmp -s before after || { echo "terminal settings after the program differ:"; cat before after; failed=1; }
[ $failed = 0 ] || { echo "--- screen:"; screen; }
exit $failed
