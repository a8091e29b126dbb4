#!/bin/sh
# Installs web/node_modules from the lock file (npm ci) where it is missing or older than
# package.json or package-lock.json; npm records what it installed in
# node_modules/.package-lock.json. Used by assemble.sh, and once before the page's tests, which
# load their tools (puppeteer-core, axe-core) from there.
set -eu
web=$(cd "$(dirname "$0")" && pwd)
stamp="$web/node_modules/.package-lock.json"
if [ ! -f "$stamp" ] || [ "$web/package-lock.json" -nt "$stamp" ] || [ "$web/package.json" -nt "$stamp" ]; then
  (cd "$web" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
fi
