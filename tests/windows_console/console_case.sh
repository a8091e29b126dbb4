#!/usr/bin/env bash
# Runs one row of console.table: a Windows program under wine in a console of its own (a tmux
# pane of a server of its own, where wine gives the program a console, and console_driver.exe
# starting it there and typing into it), or with no console at all.
#   console_case.sh ROW WINE PREFIX BUILD SOURCE
# BUILD is the Windows build folder, SOURCE the top of the source tree. Exits 77 (skipped) where
# wine or tmux is missing.
set -u
row=$1 wine=$2 prefix=$3 build=$4 source=$5
[ -x "$wine" ] || { echo "wine not found: these tests need Debian's wine64 (./dev.sh windows installs it)"; exit 77; }
IFS='|' read -r name program console options status check <<<"$row"
trim() { local s=$1; s=${s#"${s%%[![:space:]]*}"}; echo "${s%"${s##*[![:space:]]}"}"; }
name=$(trim "$name") program=$(trim "$program") console=$(trim "$console") options=$(trim "$options")
status=$(trim "$status") check=$(trim "$check")
if [ "$console" = yes ] && ! command -v tmux >/dev/null; then
  echo "tmux not found: a console under wine needs a terminal to draw on (Debian's tmux)"; exit 77
fi

work=$(mktemp -d)
socket=dosnum-console-$$
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
cp "$source/docs/examples/input.txt" "$source/docs/examples/zad4.dat" "$work/"
cp "$build/$program/$program.exe" "$build/tests/windows_console/console_driver.exe" "$work/"
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY

# E2E/CASE in the options is the e2e case's input, HERE/NAME this folder's NAME.in, copied in.
driver_args=()
for word in $options; do
  if [[ $word == E2E/* ]]; then
    cp "$source/tests/e2e/${word#E2E/}.in" "$work/answers.in"
    word=answers.in
  elif [[ $word == HERE/* ]]; then
    cp "$source/tests/windows_console/${word#HERE/}.in" "$work/answers.in"
    word=answers.in
  fi
  driver_args+=("$word")
done

failed=0
cd "$work" || exit 2
if [ "$console" = yes ]; then
  [[ " ${driver_args[*]} " == *" --stdin "* ]] && driver_args+=(--stdout out.txt)
  quoted=$(printf '%q ' "${driver_args[@]}")
  tmux -L "$socket" -f /dev/null new-session -d -x 120 -y 50 \
    "cd '$work' && '$wine' console_driver.exe --screen screen.txt $quoted $program.exe > report.txt 2> driver.err; echo \$? > done"
  # A guard against a hang, not a measure of speed.
  for _ in $(seq 1 1200); do [ -f done ] && break; sleep 0.1; done
  if [ ! -f done ]; then
    echo "the program did not end"; tmux -L "$socket" capture-pane -p; exit 1
  fi
  report=$(tr -d '\r' < report.txt)
  if [ "$(cat done)" != 0 ]; then echo "console_driver failed:"; cat driver.err; failed=1; fi
  if ! grep -qx "status $status" <<<"$report"; then echo "expected status $status, got: $report"; failed=1; fi
  if ! grep -qx "modes kept" <<<"$report"; then echo "the console's modes were not put back: $report"; failed=1; fi
elif [ "$console" = pipe ]; then
  # Standard output a pipe that its reader closes after ten bytes.
  "$wine" "$program.exe" < "$source/tests/windows_console/${check#*:}.in" 2> err.txt | head -c 10 > out.txt
  got=${PIPESTATUS[0]}
  if [ "$got" != "$status" ]; then echo "expected status $status, got $got"; failed=1; fi
else
  "$wine" "$program.exe" < "$source/tests/e2e/${check##*:}.in" > out.txt 2> err.txt
  got=$?
  if [ "$got" != "$status" ]; then echo "expected status $status, got $got"; failed=1; fi
fi

case $check in
  screen:*)
    want=${check#screen:}
    if ! grep -qF -- "$want" screen.txt; then
      echo "the console does not show \"$want\"; it shows:"; cat screen.txt; failed=1
    fi
    ;;
  silent:*)
    if [ -s err.txt ]; then echo "standard error should be empty; it holds:"; cat err.txt; failed=1; fi
    ;;
  out:*)
    wanted=${check#out:}
    set_name=${wanted%%:*} e2e_case=${wanted#*:}
    iconv -f UTF-8 -t "$set_name" "$source/tests/e2e/$e2e_case.out" > want.txt
    if ! cmp -s want.txt out.txt; then
      echo "standard output is not tests/e2e/$e2e_case.out in $set_name:"
      diff <(od -An -tx1 want.txt) <(od -An -tx1 out.txt) | head -20; failed=1
    fi
    ;;
esac
[ $failed = 0 ] && echo "$name: passed"
exit $failed
