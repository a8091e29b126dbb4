#!/usr/bin/env bash
# The browser's and the Windows build's libraries build on a machine whose installed libpng and
# zlib are older than any version the archive still holds: a dpkg-query first in PATH says so.
# Each build takes the archive's newest source, names it beside the licence, and that version is
# no older than the one really installed.
#   old_installed_libraries.sh SOURCE_DIR WORK_DIR
set -euo pipefail
top=$1
work=$2
rm -rf "$work"
mkdir -p "$work/bin"
real=$(command -v dpkg-query)
cat > "$work/bin/dpkg-query" <<FAKE
#!/bin/sh
# Installed versions that the archive dropped long ago.
case "\$*" in
  *libpng16-16*|*libpng-dev*) echo "1.6.2-1" ;;
  *zlib1g*|*libz-mingw-w64*) echo "1:1.2.3-1" ;;
  *) exec "$real" "\$@" ;;
esac
FAKE
chmod +x "$work/bin/dpkg-query"
export PATH="$work/bin:$PATH"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# check LICENCE_FILE NAME INSTALLED_PACKAGE: the licence's first line names a version no older
# than the really installed one.
check() {
  local file=$1 name=$2 installed
  [ -f "$file" ] || { fail "$file missing"; return; }
  local taken
  taken=$(sed -n "1s/^$name \([^ ]*\) .*/\1/p" "$file")
  installed=$("$real" -W -f '${Version}' "$3" 2>/dev/null || true)
  echo "$name: took $taken (installed $installed, said to be $(dpkg-query -W "$3"))"
  [ -n "$taken" ] || { fail "$file names no version: $(head -n1 "$file")"; return; }
  if [ -n "$installed" ] && ! dpkg --compare-versions "${taken#*:}" ge "${installed#*:}"; then
    fail "$name $taken is older than the installed $installed"
  fi
}

ran=0
if command -v emcc >/dev/null; then
  ran=1
  "$top/packaging/web_libs.sh" "$work/web" || fail "web_libs.sh failed"
  check "$work/web/licenses/libpng.txt" libpng libpng16-16
  check "$work/web/licenses/zlib.txt" zlib zlib1g
fi
if command -v x86_64-w64-mingw32-gcc >/dev/null && [ -f /usr/x86_64-w64-mingw32/lib/libz.a ]; then
  ran=1
  "$top/packaging/win64_libs.sh" "$work/win" || fail "win64_libs.sh failed"
  check "$work/win/licenses/libpng.txt" libpng libpng16-16
fi
[ "$ran" = 1 ] || { echo "skipped: neither emcc nor mingw-w64 is installed"; exit 77; }
rm -rf "$work"
[ "$failures" = 0 ] && echo "both builds took sources the archive holds" || exit 1
