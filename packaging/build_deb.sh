#!/usr/bin/env bash
# Builds the Debian package from the working tree into dist/, then checks it: lintian (a warning
# fails as an error does) and hardening-check on each program. ./dev.sh package installs what
# this needs and runs it.
set -euo pipefail
cd "$(dirname "$0")/.."
stage=build-package

# The build runs on a copy of the tracked and new files, so that dpkg-buildpackage's own files
# and its results (written beside the source) stay out of the working tree.
rm -rf "$stage"
mkdir -p "$stage/src" dist
rm -f dist/*.deb
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
    tar --null -T - -cf - | tar -xf - -C "$stage/src"
else
  tar --exclude='./build*' --exclude=./dist -cf - . | tar -xf - -C "$stage/src"
fi

echo "Building the package (log: $stage/build.log)"
if ! (cd "$stage/src" && dpkg-buildpackage -b -us -uc -j"$(nproc)") > "$stage/build.log" 2>&1; then
  tail -n 60 "$stage/build.log"
  echo "dpkg-buildpackage failed: see $stage/build.log" >&2
  exit 1
fi
# The -dbgsym package stays beside the build: dist/ holds the one package to install.
for deb in "$stage"/*.deb; do
  case $deb in *-dbgsym_*) ;; *) mv "$deb" dist/ ;; esac
done
deb=$(ls dist/*.deb)
echo "Package: $deb"

echo "lintian:"
lintian --display-info --pedantic --fail-on error,warning "$deb"
echo "lintian: no error and no warning"

# PIE, the stack protector, RELRO and BIND_NOW, read off the programs. Fortify shows there only
# in calls whose buffer size the compiler knows, and these programs make none ("only unprotected
# functions found"); that every compilation had it is read off the build log instead. Control
# flow protection is not among the flags of this Debian release.
echo "hardening-check:"
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
hardening-check --nofortify --nocfprotection "$unpacked"/usr/bin/*
compiles=$(grep -cE ' -c \S+\.(c|cpp)$' "$stage/build.log" || true)
fortified=$(grep -E ' -c \S+\.(c|cpp)$' "$stage/build.log" | grep -- ' -O2 ' | grep -c -- ' -D_FORTIFY_SOURCE=2 ' || true)
if [ "$compiles" -eq 0 ] || [ "$fortified" -ne "$compiles" ]; then
  echo "fortify: $fortified of $compiles compilations had -O2 -D_FORTIFY_SOURCE=2" >&2
  exit 1
fi
echo "fortify: all $compiles compilations had -O2 -D_FORTIFY_SOURCE=2"
