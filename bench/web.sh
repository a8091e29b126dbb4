#!/usr/bin/env bash
# The browser site's benchmark: the site written by web/assemble.sh from the programs' modules,
# its size compressed, then the page in Debian's chromium, headless, served on 127.0.0.1 by a
# server of the bench's own (bench/web_browser.js): the first prompt of each program, tabgraph's
# 10^5-line table and the key to its graph, each against a reference measured in the same run,
# the contenders alternating, medians of the runs.
#   bench/web.sh [MODULES_DIR]      (build-web/site-modules by default: packaging/build_web.sh)
# Last, Lighthouse's scores of index.html and of a program's link, on its mobile and desktop
# profiles, the site served with gzip and without (bench/lighthouse.mjs).
# Environment: PROMPT_RUNS (runs of each first prompt, default 11), TABLE_RUNS (of the table and
# its graph, default 7), GRAPH_RUNS (of the small dialogue's graph, default 11), CHROMIUM
# (/usr/bin/chromium), WEB_BENCH_JSON=FILE to keep the figures and every run's times as JSON,
# WEB_BENCH_TRACE=1 to follow its steps on standard error; LIGHTHOUSE_RUNS and the others that
# bench/lighthouse.mjs names, LIGHTHOUSE=0 to leave Lighthouse out.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
modules=$(cd "${1:-$root/build-web/site-modules}" && pwd)
chromium=${CHROMIUM:-/usr/bin/chromium}
export CHROMIUM=$chromium
work=$(mktemp -d "${TMPDIR:-/tmp}/dosnum-web-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() { echo "bench/web.sh: $*" >&2; exit 1; }
[ -x "$chromium" ] || fail "$chromium is missing (./dev.sh bench-web installs it)"
command -v node >/dev/null || fail "node is missing (./dev.sh bench-web installs it)"
command -v zip >/dev/null || fail "zip is missing (./dev.sh bench-web installs it)"

"$root/web/assemble.sh" "$modules" "$work/site" "$work/site.zip"
site=$work/site

echo "Machine: $(nproc) processors, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')," \
  "$(awk '/MemTotal/ {printf "%.0f GiB", $2 / 1048576}' /proc/meminfo)"
echo "Chromium: $("$chromium" --version 2>/dev/null | head -n 1), headless; node $(node --version);" \
  "xterm.js $(node -p "require('$root/web/node_modules/@xterm/xterm/package.json').version")"
echo "Emscripten: $(NODE_PATH=${NODE_PATH:-/usr/share/nodejs} emcc --version 2>/dev/null | head -n 1 | grep -o "[0-9][0-9.]*" | head -n 1);" \
  "$(. /etc/os-release && echo "$PRETTY_NAME"), Linux $(uname -r)"
echo

# ----- The size -----
# Every file of the site: its size, and gzip -9's of it alone (as a server that compresses each
# response would send it); the zip that web/assemble.sh writes, all files in one.
goal=1000000
printf '1. The site'"'"'s size: %s files; goal: at most 1 MB (%s bytes) compressed\n' \
  "$(find "$site" -type f | wc -l)" "$goal"
printf '  %-22s %10s %10s\n' file bytes "gzip -9"
raw=0 gz=0
while read -r size name; do
  g=$(gzip -9 -c "$site/$name" | wc -c)
  raw=$((raw + size)) gz=$((gz + g))
  printf '  %-22s %10s %10s\n' "$name" "$size" "$g"
done < <(cd "$site" && find . -type f -printf '%s %P\n' | sort -rn)
zipped=$(stat -c %s "$work/site.zip")
printf '  %-22s %10s %10s   (%s of the goal)\n' "all, gzip -9 each" "$raw" "$gz" \
  "$(awk -v a="$gz" -v b="$goal" 'BEGIN { printf "%.2f", a / b }')"
printf '  %-22s %10s %10s   (%s of the goal)\n' "the zip" "" "$zipped" \
  "$(awk -v a="$zipped" -v b="$goal" 'BEGIN { printf "%.2f", a / b }')"
# Both copies of the WebAssembly count above; over http(s) a visitor's browser takes only the
# .wasm, from disk only the .wasm.js.
http_gz=0
for name in $(cd "$site" && find . -type f ! -name '*.wasm.js' -printf '%P\n'); do
  http_gz=$((http_gz + $(gzip -9 -c "$site/$name" | wc -c)))
done
printf '  %-22s %10s %10s\n' "all but the *.wasm.js" "" "$http_gz"
echo

node "$root/bench/web_browser.js" "$site" "$work"
if [ "${LIGHTHOUSE:-1}" != 0 ]; then
  echo
  node "$root/bench/lighthouse.mjs" "$site"
fi
