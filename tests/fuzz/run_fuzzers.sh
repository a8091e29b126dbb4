#!/usr/bin/env bash
# Runs every fuzz target for SECONDS (default 30) at once, each on a copy of its seed corpus, with
# the options in <target>.flags beside this script where there is one (a tighter memory limit).
#   run_fuzzers.sh BUILD_DIR [SECONDS]
set -euo pipefail
build=$(cd "$1" && pwd) seconds=${2:-30}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pids=() names=()
for seeds in "$here"/corpus/*/; do
  name=$(basename "$seeds")
  [ -x "$build/tests/fuzz/$name" ] || continue
  mkdir -p "$work/$name"
  cp -R "$seeds." "$work/$name/"
  flags=(-rss_limit_mb=2048)
  [ -f "$here/$name.flags" ] && read -r -a flags < "$here/$name.flags"
  (cd "$work" && "$build/tests/fuzz/$name" -max_total_time="$seconds" "${flags[@]}" \
      -print_final_stats=1 "$work/$name" > "$work/$name.log" 2>&1) &
  pids+=($!) names+=("$name")
done
failed=0
for k in "${!pids[@]}"; do
  if wait "${pids[$k]}"; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/${names[$k]}.log" | grep -o '[0-9]*$' || echo '?')
    cov=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$work/${names[$k]}.log" | tail -n 1 || true)
    echo "fuzz ${names[$k]}: ok, $runs runs, $cov"
  else
    echo "fuzz ${names[$k]}: FAILED"; tail -n 40 "$work/${names[$k]}.log"; failed=1
  fi
done
exit $failed
