#!/usr/bin/env bash
# The Windows installer as msitools reads it: a dual-purpose package (ALLUSERS=2,
# MSIINSTALLPERUSER=1, and the summary's bit that asks for no elevation, which wine cannot show
# since it runs everything as an administrator), the version of the top CMakeLists.txt, the
# UpgradeCode of dosnum.wxs, the downgrade's message, the PATH rows, the icon, and the files: the
# zip's programs, README, LICENSE and licences, byte for byte, with the launcher and the examples.
#   msi_package.sh MSI ZIP SOURCE_DIR VERSION
set -u
msi=$1 zip=$2 src=$3 version=$4
for tool in msiinfo msiextract unzip; do
  command -v $tool >/dev/null || { echo "skipped: $tool not found (./dev.sh windows installs msitools)"; exit 77; }
done
[ -f "$msi" ] || { echo "no $msi: ./dev.sh windows writes it"; exit 1; }
failed=0
fail() { echo "$*"; failed=1; }
msi=$(realpath "$msi")
# table NAME: msiinfo's export of it, with its CR LF line ends made LF.
table() { msiinfo export "$msi" "$1" | tr -d '\r'; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# property NAME: its value in the Property table.
table Property >"$work/Property"
property() { awk -F'\t' -v n="$1" '$1 == n { print $2 }' "$work/Property"; }
upgrade_code=$(sed -n 's/.*UpgradeCode="\([-0-9A-F]*\)".*/{\1}/p' "$src/packaging/msi/dosnum.wxs")
for row in "ALLUSERS=2" "MSIINSTALLPERUSER=1" "ProductName=dosnum" "ProductVersion=$version" \
           "Manufacturer=dosnum developers" "ARPPRODUCTICON=dosnum.ico" "UpgradeCode=$upgrade_code"; do
  got=$(property "${row%%=*}")
  [ "$got" = "${row#*=}" ] || fail "property ${row%%=*}: '$got', not '${row#*=}'"
done
[[ $(property ProductCode) =~ ^\{[-0-9A-F]{36}\}$ ]] || fail "no ProductCode"

# The word count: 2, compressed, and 8, no elevation needed (msiinfo calls it Source).
words=$(msiinfo suminfo "$msi" | sed -n 's/^Source: \([0-9]*\).*/\1/p')
[ $(( ${words:-0} & 10 )) = 10 ] || fail "summary word count '$words': not compressed with no elevation (2 + 8)"
msiinfo suminfo "$msi" | grep -q '^Template: x64;' || fail "not a 64-bit package"

# A major upgrade that refuses a downgrade with a message.
table Upgrade | grep -qP "^\Q$upgrade_code\E\t$version\t\t\t2\t" ||
  fail "no Upgrade row that finds a later version"
table LaunchCondition | grep -q $'^NOT WIX_DOWNGRADE_DETECTED\tA later version of dosnum is already installed' ||
  fail "no downgrade message"
table InstallExecuteSequence | grep -q $'^RemoveExistingProducts\t' || fail "no RemoveExistingProducts"

# The PATH, the user's or the machine's, each in its component with opposite conditions.
env=$(table Environment)
grep -qP '^PathUser\t=-Path\t\[~\];\[INSTALLDIR\]\tPathUser$' <<<"$env" || fail "no user PATH row: $env"
grep -qP '^PathMachine\t=-\*Path\t\[~\];\[INSTALLDIR\]\tPathMachine$' <<<"$env" || fail "no machine PATH row: $env"
components=$(table Component)
machine=$(awk -F'\t' '$1 == "PathMachine" { print $5 }' <<<"$components")
user=$(awk -F'\t' '$1 == "PathUser" { print $5 }' <<<"$components")
[ -n "$machine" ] && [ "$user" = "NOT ($machine)" ] || fail "the PATH components' conditions: '$user', '$machine'"
for action in WriteEnvironmentStrings RemoveEnvironmentStrings CreateShortcuts RemoveShortcuts; do
  table InstallExecuteSequence | grep -q "^$action"$'\t' || fail "no $action"
done

# The icon is the one make_icons.sh draws.
msiinfo extract "$msi" Icon.dosnum.ico >"$work/dosnum.ico" 2>/dev/null
[ "$(head -c 4 "$work/dosnum.ico" | od -An -tx1 | tr -d ' ')" = 00000100 ] || fail "Icon.dosnum.ico is no .ico"

# The files, against the zip's and the sources.
(cd "$work" && msiextract -C files "$msi" >/dev/null) || fail "msiextract failed"
folder=$(find "$work/files" -name tabgraph.exe -printf '%h\n' | head -1)
[ -n "$folder" ] || { echo "no tabgraph.exe in the package"; exit 1; }
want=$(printf '%s\n' tabgraph.exe polyval.exe exprval.exe matcount.exe dosnum-start.cmd README.md LICENSE \
         examples/input.txt examples/zad4.dat licenses/libpng.txt licenses/zlib.txt | sort)
got=$(cd "$folder" && find . -type f | sed 's|^\./||' | sort)
[ "$want" = "$got" ] || { echo "the package's files differ:"; diff <(echo "$want") <(echo "$got"); failed=1; }
top=$(basename "$zip" .zip)
for f in tabgraph.exe polyval.exe exprval.exe matcount.exe README.md LICENSE licenses/libpng.txt licenses/zlib.txt; do
  unzip -p "$zip" "$top/$f" | cmp -s - "$folder/$f" || fail "$f differs from the zip's"
done
for f in input.txt zad4.dat; do
  cmp -s "$src/docs/examples/$f" "$folder/examples/$f" || fail "examples/$f differs from docs/examples"
done
cmp -s "$src/packaging/msi/dosnum-start.cmd" "$folder/dosnum-start.cmd" || fail "dosnum-start.cmd differs"
exit $failed
