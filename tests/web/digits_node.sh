#!/bin/bash
# digits_node.sh DIGITS SOURCE_DIR WORK_DIR NODE DIGITS_JS: runs the digits tool of the browser's
# build (DIGITS_JS, under node) and compares every output byte for byte with the Linux build's
# (DIGITS), as under_wine.sh does for Windows (tests/digits/compare.sh). The units' modes and
# flags are left out: WebAssembly has neither unit.
set -u
digits=$1 src=$2 work=$3 node=$4 digits_js=$5
mkdir -p "$work"
[ -f "$digits_js" ] || { echo "FAIL: no $digits_js (packaging/build_web.sh builds it)"; exit 1; }
other_name=browser
other_run() { "$node" "$digits_js" "$@"; }
compare_faults=0
. "$src/tests/digits/compare.sh"
exit $failed
