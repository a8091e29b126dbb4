#!/usr/bin/env bash
# Builds the Windows Installer package from packaging/msi/dosnum.wxs with wixl, then adds with
# msibuild what wixl has no element for: the Environment table (Environment.idt: the programs'
# folder on the user's PATH, or on the machine's in a per-machine install) with its two
# standard actions, the conditions that pick one of those two components, and in a per-user
# install the folder under the user's local programs (%LOCALAPPDATA%\Programs\dosnum), where
# Windows puts a dual-purpose package's per-user files.
#   build_msi.sh VERSION STAGE_DIR ICON OUT.msi
# STAGE_DIR holds the four programs, dosnum-start.cmd, README.md, LICENSE, examples/ and
# licenses/ (build_win64.sh stages them); ICON is dosnum.ico (make_icons.sh).
set -euo pipefail
[ $# = 4 ] || { echo "usage: build_msi.sh VERSION STAGE_DIR ICON OUT.msi" >&2; exit 2; }
version=$1 stage=$2 icon=$3 out=$4
src=$(cd "$(dirname "$0")/msi" && pwd)

# wixl leaves out what it cannot find with a warning only: the files are checked here.
for f in "$icon" "$stage"/{tabgraph,polyval,exprval,matcount}.exe "$stage"/dosnum-start.cmd; do
  [ -f "$f" ] || { echo "build_msi.sh: no $f" >&2; exit 1; }
done
icon=$(realpath "$icon") out=$(realpath "$out")
rm -f "$out"
# wixl takes the files' paths relative to the folder it runs in.
(cd "$stage" && wixl -a x64 -D Version="$version" -D Stage=. -D Icon="$(realpath --relative-to=. "$icon")" \
   -o "$out" "$src/dosnum.wxs")

# Per machine when asked for (ALLUSERS=1, or ALLUSERS=2 with MSIINSTALLPERUSER empty), per user
# otherwise. Windows may hand a per-user install ALLUSERS empty or still 2: both count as per user.
machine='ALLUSERS=1 OR (ALLUSERS=2 AND NOT MSIINSTALLPERUSER)'
user="NOT ($machine)"
# Before CostFinalize, which resolves the folders, in both sequences: the per-user folder, on
# uninstall and repair too, where the folders are resolved again.
per_user_dir='[LocalAppDataFolder]Programs\dosnum\'
# wixl writes HKMU as 4: the Registry table's HKMU (HKCU per user, HKLM per machine) is -1.
msibuild "$out" -i "$src/Environment.idt" \
  -q "UPDATE \`Registry\` SET \`Root\` = -1 WHERE \`Root\` = 4" \
  -q "UPDATE \`Component\` SET \`Condition\` = '$user' WHERE \`Component\` = 'PathUser'" \
  -q "UPDATE \`Component\` SET \`Condition\` = '$machine' WHERE \`Component\` = 'PathMachine'" \
  -q "INSERT INTO \`CustomAction\` (\`Action\`, \`Type\`, \`Source\`, \`Target\`) VALUES ('SetPerUserFolder', 51, 'INSTALLDIR', '$per_user_dir')" \
  -q "INSERT INTO \`InstallUISequence\` (\`Action\`, \`Condition\`, \`Sequence\`) VALUES ('SetPerUserFolder', '$user', 990)" \
  -q "INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Condition\`, \`Sequence\`) VALUES ('SetPerUserFolder', '$user', 990)" \
  -q "INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Sequence\`) VALUES ('RemoveEnvironmentStrings', 3300)" \
  -q "INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Sequence\`) VALUES ('WriteEnvironmentStrings', 5200)"
