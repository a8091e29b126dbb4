#!/usr/bin/env bash
# tabgraph.exe under wine with no X display, where the window station still looks visible and
# only making the window fails: the graph goes to the next output, the file, and a line on
# standard error says there is no desktop (naming the variable where it forced the window). The
# dialogue, the picture and the status are those of the symmetric case.
#   wine_no_desktop.sh BIN_DIR CASE PNG_COMPARE      (CASE: automatic or forced)
set -u
bin=$1 which=$2 png_compare=$3
e2e=$(cd "$(dirname "$0")/../e2e/tabgraph" && pwd)
[ -x "$bin/tabgraph" ] || { echo "no tabgraph under $bin"; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

no_desktop=$'\ntabgraph: вікно не відкрилося: немає робочого столу.\n'
case $which in
  automatic) value= first=$no_desktop ;;
  forced) value=window first=$'\ntabgraph: TABGRAPH_OUTPUT=window, але вікно не відкрилося: немає робочого столу.\n' ;;
  *) echo "unknown case $which"; exit 2 ;;
esac

cd "$work" || exit 2
unset DISPLAY WAYLAND_DISPLAY
LC_ALL=C.UTF-8 TABGRAPH_OUTPUT=$value "$bin/tabgraph" < "$e2e/symmetric.in" > out 2> err
status=$?

failed=0
[ "$status" = 0 ] || { echo "exit status $status, expected 0"; failed=1; }
diff -u --label expected --label actual "$e2e/symmetric.out" out || failed=1
{ printf '%s' "$first"; cat "$e2e/symmetric.err"; } > want.err
diff -u --label expected --label actual want.err err || { echo "standard error differs"; failed=1; }
if [ ! -f tabgraph.png ]; then
  echo "tabgraph.png was not written"; failed=1
elif ! "$png_compare" "$e2e/symmetric.png" tabgraph.png "$work/diff.png"; then
  echo "the picture differs from symmetric.png"; failed=1
fi
exit $failed
