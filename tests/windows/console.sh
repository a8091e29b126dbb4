#!/usr/bin/env bash
# The Windows programs in a Windows console under wine, with their standard streams redirected
# to files: wine makes a console of the pseudo-terminal of a tmux session (a server of its own per
# run), and wine's cmd sets its code page (chcp) and starts the program there with the
# redirections, beside console_probe.exe, which writes down the console's code pages. (The key
# waits, Ctrl-C and the console window itself are tested from the Windows build's own ctest, in
# tests/windows_console.)
#   console.sh CASE WINDOWS_BUILD LINUX_BUILD WINE PREFIX
# Cases:
#   cp1251      matcount's keyboard dialogue from a file, its output to a file, in a console
#               whose code page is 1251: the dialogue in CP1251, and zad4.res as on Linux
#   pipe_cp866  polyval reading "три" in CP866 from a file in a console whose code page is 866:
#               the bytes the Linux program writes in a CP866 locale, given the same input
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
# ended: until the command has ended; 20 s at most. Sets status.
ended() {
  local k
  for ((k = 0; k < 200; ++k)); do
    [ -f status ] && { status=$(cat status); return 0; }
    sleep 0.1
  done
  check "the program did not end; the console shows:"; screen; status=none; return 1
}
# recoded FILE CODEPAGE: FILE's UTF-8 in that code page.
recoded() { iconv -f UTF-8 -t "CP$2" "$1"; }
same_bytes() {  # same_bytes EXPECTED ACTUAL WHAT
  cmp -s "$1" "$2" || { check "$3 differs:"; diff <(od -c "$1") <(od -c "$2") | head -20; }
}

case $case in
  cp1251)
    program=matcount ref=$e2e/matcount/kb_3x3 cp=1251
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
    console "chcp 866 > nul & probe.exe modes & $(exe polyval) < in.txt > out.txt 2> err.txt"
    ended
    grep -q "^console=1 .* cp=866 ocp=866$" modes || { check "the console's code pages are not 866:"; cat modes; }
    mkdir linux
    (cd linux && LOCPATH=$work LC_ALL=ru_RU.IBM866 "$linux/polyval/polyval" < ../in.txt > out.txt 2> err.txt)
    want_status=$?
    [ "$status" = "$want_status" ] || check "status $status, expected $want_status as on Linux"
    grep -qF "$(printf '\xe2\xe0\xa8')" linux/err.txt || { check "the Linux program's message does not quote the input:"; cat linux/err.txt; }
    same_bytes linux/err.txt err.txt "standard error, against the Linux program's in CP866,"
    same_bytes linux/out.txt out.txt "standard output, against the Linux program's in CP866,"
    ;;
  *) echo "no case $case"; exit 2 ;;
esac
exit $fail
