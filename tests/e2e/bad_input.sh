#!/usr/bin/env bash
# Runs one row of bad_input.table: the program must end within the time limit, with the status
# and the message the row names, and leave the old zad4.res and tabgraph.png as they were.
# Exits 77 (skipped) for a row that cannot be run here.
#   bad_input.sh TABLE ROW BIN_DIR PTY_RUN
set -u
table=$1 row=$2 bin=$3 pty_run=$4
line=$(grep -E "^$row[[:space:]]+\|" "$table") || { echo "no row $row"; exit 2; }
IFS='|' read -r _ program mode files input status pattern <<<"$line"
trim() { local s=$1; s=${s#"${s%%[![:space:]]*}"}; echo "${s%"${s##*[![:space:]]}"}"; }
program=$(trim "$program") mode=$(trim "$mode") files=$(trim "$files")
input=$(trim "$input") status=$(trim "$status") pattern=$(trim "$pattern")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 2
printf 'old result' > zad4.res
printf 'old picture' > tabgraph.png
if [ "$files" != none ]; then
  name=${files%%=*} kind=${files#*=}
  case $kind in
    missing) ;;
    empty) : > "$name" ;;
    short) if [ "$name" = input.txt ]; then printf '1.5\n'; else printf '3\n1 2 3\n4\n'; fi > "$name" ;;
    garbage) printf '2\nодин два\n' > "$name" ;;
    binary) printf '\x7fELF\x02\x01\x01\x00\x00\xff\xfe' > "$name" ;;
    c1) printf '2\n1\xc2\x9b31m\n' > "$name" ;;
    dir) mkdir "$name" ;;
    fifo) mkfifo "$name" ;;
    zero) ln -s /dev/zero "$name" ;;
    locked) printf '1 2' > "$name"; chmod 000 "$name" ;;
    readonly) chmod 444 "$name" ;;
    digits) head -c 100000000 /dev/zero | tr '\0' '1' > "$name" ;;
  esac
fi

export LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY
limit=20
# nobody: as pipe, but as an unprivileged user in a folder of its own, among root's files. Only
# root can set that up: other users skip the row (77).
as_user=()
if [ "$mode" = nobody ]; then
  [ "$(id -u)" = 0 ] || { echo "needs root to run as another user"; exit 77; }
  mode=pipe
  chown 65534:65534 "$work"
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
fi
case $mode in
  pipe) printf '%b' "$input" | timeout $limit "${as_user[@]}" "$bin/$program" > out 2> err ;;
  closed) timeout $limit "$bin/$program" <&- > out 2> err ;;
  noout) printf '%b' "$input" | timeout $limit "$bin/$program" >&- 2> err ;;
  full) printf '%b' "$input" | timeout $limit "$bin/$program" > /dev/full 2> err ;;
  # The input runs up to a key wait and ends with Ctrl-C there; pty_run fails with 70 when the
  # terminal's settings afterwards differ from those before.
  ctrlc) printf '%b\x03' "$input" > keys; timeout $limit "$pty_run" keys "$bin/$program" > out 2> err ;;
  # The input runs up to a question or a key wait, where the program then gets SIGHUP.
  sighup) printf '%b' "$input" > keys
          timeout $limit "$pty_run" --signal 1 keys "$bin/$program" > out 2> err ;;
  # A reader that stops after one line must not leave the program running.
  head) printf '%b' "$input" | timeout $limit "$bin/$program" 2> err | head -n 1 > out
        got=${PIPESTATUS[1]} ;;
esac
rc=$?
[ "$mode" = head ] || got=$rc
[ "$mode" = head ] && { [ -s out ] || { echo "head saw no line"; exit 1; }; }

failed=0
[ "$got" = 124 ] && { echo "$program did not end within $limit s"; failed=1; }
[ "$status" = any ] || [ "$got" = "$status" ] || { echo "exit status $got, expected $status"; failed=1; }
if [ "$pattern" = '^$' ]; then
  [ -s err ] && { echo "standard error should be empty:"; cat err; failed=1; }
elif ! grep -qE -- "$pattern" err; then
  echo "standard error does not match /$pattern/:"; cat err; failed=1
fi
[ "$(cat zad4.res 2>/dev/null)" = 'old result' ] || { echo "zad4.res was changed"; failed=1; }
if [ "$status" != 0 ] && [ "$status" != any ]; then
  [ "$(cat tabgraph.png 2>/dev/null)" = 'old picture' ] || { echo "tabgraph.png was changed"; failed=1; }
fi
leftover=$(ls -A | grep -vE '^(zad4\.res|tabgraph\.png|out|err|keys|input\.txt|zad4\.dat)$')
[ -z "$leftover" ] || { echo "files left behind: $leftover"; failed=1; }
[ $failed = 0 ] || { echo "--- standard output:"; head -c 2000 out 2>/dev/null; }
exit $failed
