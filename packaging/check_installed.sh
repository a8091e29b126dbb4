#!/usr/bin/env bash
# Installs dist/'s package with apt, runs each program once from /usr/bin with a dialogue of its
# own, then purges the package and checks that none of its files is left. Needs root, and a
# build with the test tools (pty_run, png_compare), as ./dev.sh test leaves in build/.
#   packaging/check_installed.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
tools=$(realpath "${1:-build}")/tests/tools
cases=$PWD/tests/e2e
package=dosnum
debs=(dist/*.deb)
[ ${#debs[@]} -eq 1 ] || { echo "dist/ should hold one package: ${debs[*]}" >&2; exit 1; }
export DEBIAN_FRONTEND=noninteractive

# A package left by an earlier run would make the install a no-op.
if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed'; then
  apt-get purge -y -qq "$package" >/dev/null
fi
apt-get install -y -qq "./${debs[0]}" >/dev/null
version=$(dpkg-query -W -f='${Version}' "$package")
listed=$(mktemp)
trap 'rm -f "$listed"' EXIT
dpkg-query -L "$package" > "$listed"
echo "installed $package $version"

passed=0 failed=0
pass() { passed=$((passed + 1)); }
fail() { echo "FAILED: $*"; failed=$((failed + 1)); }

# One dialogue of the e2e suite for each installed program: the same output, files and picture
# as the tested build's. The example files are those dialogues' input files.
for case in tabgraph/symmetric polyval/file_one_two_3_decimals exprval/decimals_6 matcount/file_3x3; do
  program=${case%%/*}
  if bash "$cases/run_case.sh" "/usr/bin/$program" "$cases/$case" "$tools/pty_run" "$tools/png_compare"; then
    echo "ok: /usr/bin/$program, dialogue $case"; pass
  else
    fail "/usr/bin/$program, dialogue $case"
  fi
  if [ "$("/usr/bin/$program" --version)" = "$program ($package) $version" ]; then pass; else
    fail "$program --version"; fi
done
for example in polyval/file_one_two_3_decimals.files/input.txt matcount/file_3x3.files/zad4.dat; do
  if cmp "/usr/share/doc/$package/examples/$(basename "$example")" "$cases/$example"; then pass; else
    fail "example $(basename "$example")"; fi
done

# The manual pages, found by man as a user would look for them.
for page in tabgraph polyval exprval matcount uk:tabgraph uk:matcount ru:polyval ru:exprval; do
  lang=C name=$page
  [[ $page == *:* ]] && lang=${page%%:*} name=${page#*:}
  found=$(man -L "$lang" -w "$name" 2>/dev/null) || true
  case $lang:$found in
    C:/usr/share/man/man1/"$name".1.gz | "$lang":/usr/share/man/"$lang"/man1/"$name".1.gz) pass ;;
    *) fail "man -L $lang $name found '${found}'" ;;
  esac
done

apt-get purge -y -qq "$package" >/dev/null
if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed'; then
  fail "$package still installed"
fi
# A folder may stay only when another package owns it too.
left=0
while IFS= read -r path; do
  [ "$path" = /. ] && continue
  [ -e "$path" ] || [ -L "$path" ] || continue
  [ -d "$path" ] && dpkg-query -S "$path" >/dev/null 2>&1 && continue
  fail "left after purge: $path"; left=1
done < "$listed"
[ $left -eq 0 ] && { echo "purged: nothing of its $(wc -l < "$listed") paths left"; pass; }

echo "package: $passed passed, $failed failed"
[ $failed -eq 0 ]
