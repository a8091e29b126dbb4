#!/usr/bin/env bash
# The Windows programs in a Windows console under wine: wine makes one of the pseudo-terminal of
# a tmux session (a server of its own per run), and the programs there are started through
# wine's cmd, beside console_probe.exe, which writes down the console's modes and code pages
# before and after them.
#   console.sh CASE WINDOWS_BUILD LINUX_PROGRAM_DIR WINE PREFIX
# Cases:
#   single_key    exprval's key wait ends on one key, no Enter
#   ctrl_c_key    Ctrl-C at exprval's key wait: status 130, the console's modes and the
#                 terminal's settings as before
#   ctrl_c_line   Ctrl-C at polyval's first question: the same
#   cp866         exprval with standard input and output redirected to files in a console
#                 whose code page is 866: the dialogue's bytes in CP866
#   cp1251        matcount the same in code page 1251, and zad4.res as on Linux
#   pipe_cp866    polyval reading "три" in CP866 from a file: the bytes the Linux program
#                 writes in a CP866 locale
#   no_console    exprval with no console at all: the dialogue in UTF-8
set -u
case=$1 windows=$2 linux=$3 wine=$4 prefix=$5
here=$(cd "$(dirname "$0")" && pwd)
e2e=$here/../e2e
[ -x "$wine" ] || { echo "skipped: wine not found (./dev.sh windows installs it)"; exit 77; }
command -v tmux >/dev/null || { echo "skipped: tmux not found"; exit 77; }
command -v x86_64-w64-mingw32-gcc >/dev/null || { echo "skipped: mingw-w64 not found"; exit 77; }
export WINEPREFIX=$prefix WINEDEBUG=-all LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY
work=$(mktemp -d)
socket=dosnum-wine-$case-$$
cleanup() { tmux -L "$socket" kill-server 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
cd "$work" || exit 2
x86_64-w64-mingw32-gcc -O2 -static "$here/console_probe.c" -o probe.exe || { echo "console_probe does not build"; exit 2; }

winpath() { local p; p=$(cd "$(dirname "$1")" && pwd)/$(basename "$1"); echo "Z:${p//\//\\}"; }
exe() { winpath "$windows/$1/$1.exe"; }
fail=0
check() { echo "$1"; fail=1; }

# console COMMANDS: runs wine's cmd /c COMMANDS in a console, in this folder; the status of cmd,
# which is that of its last command, goes into the file status.
console() {
  printf '%s\n' "$1" > cmdline
  tmux -L "$socket" -f /dev/null new-session -d -x 100 -y 30 \
    "cd '$work' && '$wine' cmd /c \"\$(cat cmdline)\"; echo \$? > status.tmp; mv status.tmp status; sleep 600"
}
screen() { tmux -L "$socket" capture-pane -p -J; }
# wait_for TEXT: until the console shows TEXT; 20 s at most.
wait_for() {
  local k
  for ((k = 0; k < 200; ++k)); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  check "the console never showed \"$1\":"; screen; return 1
}
# ended: until the command has ended; 20 s at most. Sets status.
ended() {
  local k
  for ((k = 0; k < 200; ++k)); do
    [ -f status ] && { status=$(cat status); return 0; }
    sleep 0.1
  done
  check "the program did not end; the console shows:"; screen; status=none; return 1
}
keys() { tmux -L "$socket" send-keys "$@"; }
# The console's modes and code pages written down before and after the program.
same_modes() {
  [ "$(wc -l < modes)" = 2 ] || { check "console_probe wrote $(wc -l < modes) lines, not 2"; return; }
  [ "$(sed -n 1p modes)" = "$(sed -n 2p modes)" ] || { check "the console's modes changed:"; cat modes; }
  grep -q '^console=1 in=1' modes || { check "the probe saw no console:"; cat modes; }
}
# recoded FILE CODEPAGE: FILE's UTF-8 in that code page.
recoded() { iconv -f UTF-8 -t "CP$2" "$1"; }
same_bytes() {  # same_bytes EXPECTED ACTUAL WHAT
  cmp -s "$1" "$2" || { check "$3 differs:"; diff <(od -c "$1") <(od -c "$2") | head -20; }
}

case $case in
  single_key)
    console "$(exe exprval)"
    wait_for "вывести на экран" && keys 4 Enter
    wait_for "Нажмите любую клавишу" && keys x
    ended
    [ "$status" = 0 ] || check "status $status, expected 0"
    screen | grep -qF "0.2803" || { check "the value is not on the console:"; screen; }
    ;;
  ctrl_c_key | ctrl_c_line)
    # The probe runs the program in its console and outlives it; the terminal's settings are
    # read before and after, in the shell of the tmux session.
    if [ "$case" = ctrl_c_key ]; then program=exprval; else program=polyval; fi
    tmux -L "$socket" -f /dev/null new-session -d -x 100 -y 30 \
      "cd '$work' && stty -g > stty.before && '$wine' probe.exe modes '$(exe $program)'; echo \$? > probe.status; stty -g > stty.after; touch status; sleep 600"
    if [ "$case" = ctrl_c_key ]; then
      wait_for "вывести на экран" && keys 4 Enter
      wait_for "Нажмите любую клавишу"
    else
      wait_for "выводить на экран?"
    fi
    keys C-c
    ended
    [ "$(cat probe.status)" = 0 ] || check "console_probe failed ($(cat probe.status))"
    [ "$(sed -n 2p modes)" = status=130 ] || { check "after Ctrl-C, expected status=130 as on Linux:"; cat modes; }
    [ "$(sed -n 1p modes)" = "$(sed -n 3p modes)" ] || { check "the console's modes changed:"; cat modes; }
    grep -q '^console=1 in=1' modes || { check "the probe saw no console:"; cat modes; }
    cmp -s stty.before stty.after || check "the terminal's settings changed: $(cat stty.before) / $(cat stty.after)"
    ;;
  cp866 | cp1251)
    if [ "$case" = cp866 ]; then program=exprval ref=$e2e/exprval/decimals_4 cp=866
    else program=matcount ref=$e2e/matcount/kb_3x3 cp=1251; fi
    cp "$ref.in" in.txt
    console "chcp $cp > nul & probe.exe modes & $(exe $program) < in.txt > out.txt 2> err.txt"
    ended
    [ "$status" = 0 ] || check "status $status, expected 0"
    grep -q "^console=1 .* ocp=$cp$" modes || { check "the console's code page is not $cp:"; cat modes; }
    recoded "$ref.out" $cp > want.txt
    same_bytes want.txt out.txt "standard output, against $(basename "$ref").out in CP$cp,"
    [ -s err.txt ] && { check "standard error is not empty:"; cat err.txt; }
    if [ -d "$ref.result" ]; then
      for f in "$ref.result"/*; do same_bytes "$f" "$(basename "$f")" "$(basename "$f")"; done
    fi
    ;;
  pipe_cp866)
    # The reference: the Linux program in a CP866 locale, given the same bytes.
    localedef -i ru_RU -f IBM866 "$work/ru_RU.IBM866" >/dev/null 2>&1
    [ -d "$work/ru_RU.IBM866" ] || { echo "skipped: localedef could not build ru_RU.IBM866"; exit 77; }
    printf '\xe2\xe0\xa8\n' > in.txt  # "три" in CP866
    console "chcp 866 > nul & $(exe polyval) < in.txt > out.txt 2> err.txt"
    ended
    mkdir linux
    (cd linux && LOCPATH=$work LC_ALL=ru_RU.IBM866 "$linux/polyval/polyval" < ../in.txt > out.txt 2> err.txt)
    want_status=$?
    [ "$status" = "$want_status" ] || check "status $status, expected $want_status as on Linux"
    grep -qF "$(printf '\xe2\xe0\xa8')" linux/err.txt || { check "the Linux program's message does not quote the input:"; cat linux/err.txt; }
    same_bytes linux/err.txt err.txt "standard error, against the Linux program's in CP866,"
    same_bytes linux/out.txt out.txt "standard output, against the Linux program's in CP866,"
    ;;
  no_console)
    ref=$e2e/exprval/decimals_4
    "$wine" probe.exe modes < "$ref.in" > /dev/null 2>&1
    "$wine" "$windows/exprval/exprval.exe" < "$ref.in" > out.txt 2> err.txt
    status=$?
    grep -q '^console=0 in=0:0 out=0:0 cp=0 ocp=0$' modes || { check "a console was there:"; cat modes; }
    [ "$status" = 0 ] || check "status $status, expected 0"
    same_bytes "$ref.out" out.txt "standard output, against $(basename "$ref").out in UTF-8,"
    [ -s err.txt ] && { check "standard error is not empty:"; cat err.txt; }
    ;;
  *) echo "no case $case"; exit 2 ;;
esac
exit $fail
