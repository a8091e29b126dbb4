#!/usr/bin/env bash
# exact_math's values on Linux and in the browser's build under node must be the same lines, and
# each build's fast and slow paths must agree (the tool's status).
#   exact_math_values.sh NATIVE_TOOL NODE WEB_TOOL_JS
set -u
native=$1 node=$2 web=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$native" > "$work/native" || { echo "the native build's fast and slow paths differ"; exit 1; }
"$node" "$web" > "$work/web" || { echo "the browser build's fast and slow paths differ (or it did not run)"; exit 1; }
if ! diff -u --label linux --label browser "$work/native" "$work/web" > "$work/diff"; then
  head -n 20 "$work/diff"
  exit 1
fi
echo "$(grep -c . "$work/native") lines the same"
