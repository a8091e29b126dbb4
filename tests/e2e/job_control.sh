#!/usr/bin/env bash
# Ctrl-Z under a real job-control shell (bash in tmux, on a tmux server of its own): the program
# must stop with the terminal as the shell left it, the shell must show the job as stopped, fg
# must resume the wait or the question where it was, and the program must then end as usual.
#   job_control.sh CASE BUILD_DIR   (the programs are BUILD_DIR/<program>/<program>)
# Exits 77 (skipped) when tmux is not installed.
set -u
case_name=$1 bin=$2
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 77; }

# name: program, answers before the stop, what is typed at the stop, then after fg: what is typed,
# the text the screen must then show, the exit status; graph=1 where the stop comes while the
# graph is on the terminal's alternate screen, which must be left for the shell and taken again.
case $case_name in
  key_wait)        program=exprval  before='3\n' partial=''  after='x'     shows='0\.280'        status=0 ;;
  key_wait_graph)  program=tabgraph before='0\n1\n0.5\n' partial='' after='xx' shows='^x = 0\.500' status=0 ;;
  graph_wait)      program=tabgraph before='0\n1\n0.5\nx' partial='' after='x' shows='^x = 0\.500' status=0 graph=1 ;;
  question_int)    program=exprval  before=''    partial='1' after='0\nx'  shows='^0\.2802816033$' status=0 ;;
  question_real)   program=polyval  before='3\n2\n' partial='-1,' after='5\n2\nx' shows='X1=-1\.500 равно: -55\.046' status=0 ;;
  *) echo "no case $case_name"; exit 2 ;;
esac

work=$(mktemp -d)
sock="dosnum_jobs_$$"
tmux_() { tmux -L "$sock" -f /dev/null "$@"; }
program_pid=
cleanup() {
  [ -n "$program_pid" ] && kill -KILL "$program_pid" 2>/dev/null
  tmux_ kill-server 2>/dev/null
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

tmux_ new-session -d -s jobs -x 120 -y 50 \
  "env -i PATH=/usr/bin:/bin HOME=$work TERM=xterm LC_ALL=C.UTF-8 PS1='$ ' bash --norc --noprofile -i"
wait_for '^\$ $'
run "stty -g > before"
run "$bin/$program/$program"
shell_pid=$(tmux_ display-message -p -t jobs '#{pane_pid}')
for _ in $(seq 50); do
  program_pid=$(ps -o pid= --ppid "$shell_pid" | tr -d ' ' | head -n 1)
  [ -n "$program_pid" ] && break
  sleep 0.1
done
[ -n "$program_pid" ] || { echo "$program did not start"; screen; exit 1; }

sleep 0.3
type_keys "$before"
if [ "${graph:-0}" = 1 ]; then
  for _ in $(seq 50); do [ "$(alternate)" = 1 ] && break; sleep 0.1; done
  [ "$(alternate)" = 1 ] || { echo "the graph is not on the alternate screen"; screen; exit 1; }
  sleep 0.5
fi
type_keys "$partial"
sleep 0.3
tmux_ send-keys -t jobs C-z
wait_for 'Stopped'
sleep 0.2
failed=0
[[ $(state) == T* ]] || { echo "the program is not stopped (state $(state))"; failed=1; }
[ "$(alternate)" = 0 ] || { echo "the shell is left on the alternate screen"; failed=1; }
run "jobs -l > jobs; stty -g > during"
wait_for '^\$ $'
grep -q "$program_pid Stopped" jobs || { echo "the shell does not show the job as stopped:"; cat jobs; failed=1; }

run "fg"
sleep 0.5
if [ "${graph:-0}" = 1 ]; then
  [ "$(alternate)" = 1 ] || { echo "the graph is not back on the alternate screen after fg"; failed=1; }
  screen | grep -qF -- '0.50' || { echo "the graph is not drawn again after fg:"; screen; failed=1; }
fi
[[ $(state) == S*+* ]] || { echo "the program is not waiting in the foreground after fg (state $(state))"; failed=1; }
if [ -z "$partial" ]; then
  # Raw mode again at the key wait.
  tty=$(ps -o tty= -p "$program_pid" | tr -d ' ')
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
