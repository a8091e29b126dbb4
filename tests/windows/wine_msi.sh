#!/usr/bin/env bash
# The Windows installer under wine's own msiexec, in a prefix of this test's own whose user's
# name has spaces, Cyrillic letters and parentheses, with winemenubuilder off so that no
# shortcut reaches this machine's menus, and a home of its own (wine links Documents to it).
#   wine_msi.sh per_user|all_users WINE MSI STAGE_DIR ICON SOURCE_DIR WORK_DIR
# per_user: a package of a lower version installed, then this one over it (the major upgrade);
# the programs, the shortcuts and the user's PATH; polyval from the PATH in another folder; the
# matcount shortcut's command, which makes the work folder with the examples; the earlier
# package refused; the uninstall, which keeps the user's files.
# all_users: ALLUSERS=1, the machine's PATH and folder, and the uninstall.
# wine runs everything as an administrator and leaves MSIINSTALLPERUSER aside, so that a plain
# "msiexec /i" installs per machine there: the per-user case asks for it with ALLUSERS="" as
# Windows itself would choose it (msi_package.sh checks the package's properties).
set -u
case=$1 wine=$2 msi=$3 stage=$4 icon=$5 src=$6 work=$7
[ -x "$wine" ] || { echo "skipped: wine not found"; exit 77; }
command -v iconv >/dev/null || { echo "skipped: iconv not found"; exit 77; }
[ -f "$msi" ] || { echo "no $msi: ./dev.sh windows writes it"; exit 1; }
server=$(dirname "$wine")/wineserver
[ -x "$server" ] || server=wineserver
user="Олена Коваль (lab)"
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree,mshtml=" \
       HOME=$work/home USER=$user LANG=C.UTF-8 LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY
"$server" -k 2>/dev/null
rm -rf "$work"
mkdir -p "$work/home" "$work/elsewhere"
trap '"$server" -k 2>/dev/null' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# wineboot's services keep a pipe open: its output goes to a file.
"$wine" wineboot -i >"$work/wineboot.log" 2>&1 || { cat "$work/wineboot.log"; echo "wineboot failed"; exit 1; }
"$server" -w
drive=$WINEPREFIX/drive_c
profile=$drive/users/$user
[ -d "$profile" ] || { echo "no profile $profile"; exit 1; }

# msiexec ARGS...: its exit status, 0..255 as Unix passes it on (1603 is 67).
msiexec() { "$wine" msiexec "$@" </dev/null >>"$work/msiexec.out" 2>&1; }
# reg_value KEY NAME: the value as reg prints it (non-ASCII letters as '?').
reg_value() { "$wine" reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"; }
user_path() { reg_value 'HKCU\Environment' Path; }
machine_path() { reg_value 'HKLM\System\CurrentControlSet\Control\Session Manager\Environment' Path; }
# count TEXT WORD: how many times WORD is in TEXT.
count() { grep -oF -- "$2" <<<"$1" | wc -l; }
# products: the DisplayName and DisplayVersion of every dosnum entry in "Installed apps" (wine
# lists a per-user product's under HKLM too).
products() {
  "$wine" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null | tr -d '\r' |
    awk '/^HKEY/ { name = "" } /DisplayName/ { name = $3 } /DisplayVersion/ && name == "dosnum" { print name, $3 }'
}
programs="tabgraph polyval exprval matcount"
version=$(sed -n 's/^project(dosnum VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")

# polyval from the PATH in a folder of no program: the README's dialogue.
polyval_from_path() {
  (cd "$work/elsewhere" && printf '3\n2\n1\n2\n\n' | "$wine" cmd /c polyval >"$work/polyval.out" 2>&1)
  local status=$?
  [ $status = 0 ] || fail "cmd /c polyval: status $status"
  for line in "Значение полинома в точке X1=1.000 равно: -3.440" "Значение полинома в точке X2=2.000 равно: 9.800"; do
    tr -d '\r' <"$work/polyval.out" | grep -qxF -- "$line" || fail "cmd /c polyval: no '$line' in: $(cat "$work/polyval.out")"
  done
}

# installed_files DIR: the programs and what goes with them.
installed_files() {
  for f in $programs; do [ -f "$1/$f.exe" ] || fail "no $1/$f.exe"; done
  for f in dosnum-start.cmd README.md LICENSE examples/input.txt examples/zad4.dat licenses/libpng.txt licenses/zlib.txt; do
    [ -f "$1/$f" ] || fail "no $1/$f"
  done
}
# shortcuts DIR: the four in the Start menu's folder.
shortcuts() {
  for f in $programs; do [ -f "$1/$f.lnk" ] || fail "no shortcut $1/$f.lnk"; done
}

user_menu="$profile/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/dosnum"
common_menu="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/dosnum"
case $case in
per_user)
  folder=$profile/AppData/Local/Programs/dosnum
  windows_folder='\AppData\Local\Programs\dosnum\'
  old=$work/dosnum-0.0.0-win64.msi
  bash "$src/packaging/build_msi.sh" 0.0.0 "$stage" "$icon" "$old" >"$work/old.log" 2>&1 || { cat "$work/old.log"; exit 1; }

  msiexec /i "$old" /qn ALLUSERS= || fail "installing 0.0.0: status $?"
  [ "$(products)" = "dosnum 0.0.0" ] || fail "after 0.0.0, installed: $(products)"
  msiexec /i "$msi" /qn ALLUSERS= || fail "installing $version over 0.0.0: status $?"
  [ "$(products)" = "dosnum $version" ] || fail "after the upgrade, installed: $(products)"

  installed_files "$folder"
  shortcuts "$user_menu"
  [ -d "$drive/Program Files/dosnum" ] && fail "a per-user install wrote C:\\Program Files\\dosnum"
  [ "$(count "$(user_path)" "$windows_folder")" = 1 ] || fail "the user's PATH names the folder not once: $(user_path)"
  [ "$(count "$(machine_path)" dosnum)" = 0 ] || fail "the machine's PATH names dosnum: $(machine_path)"
  polyval_from_path

  # The matcount shortcut's command line: cmd /k strips its outer quotes, as the console run
  # here with /c does not, so that they are taken off here.
  args=$(for skip in 0 1; do
           tail -c +$((skip + 1)) "$user_menu/matcount.lnk" | iconv -f UTF-16LE -t UTF-8 -c 2>/dev/null |
             grep -ao '/k ""[^"]*dosnum-start.cmd" matcount"'
         done | head -1)
  [ -n "$args" ] || fail "matcount.lnk: no /k \"\"...dosnum-start.cmd\" matcount\""
  inner=${args#/k \"}
  inner=${inner%\"}
  documents=$profile/Documents/dosnum
  (cd "$work/elsewhere" && printf '2\n\n' | DOSNUM_SHORTCUT=$inner "$wine" cmd /c '%DOSNUM_SHORTCUT%' >"$work/matcount.out" 2>&1)
  status=$?
  [ $status = 0 ] || fail "the matcount shortcut: status $status: $(cat "$work/matcount.out")"
  for f in input.txt zad4.dat; do
    cmp -s "$src/docs/examples/$f" "$documents/$f" || fail "the work folder's $f is not the example"
  done
  cmp -s "$src/tests/e2e/matcount/file_3x3.result/zad4.res" "$documents/zad4.res" ||
    fail "the work folder's zad4.res is not the example's (tests/e2e/matcount/file_3x3)"
  tr -d '\r' <"$work/matcount.out" | grep -qF ' 7 0 -9 ' || fail "matcount showed no matrix: $(cat "$work/matcount.out")"

  # The user's own files: an answer of their own, a file of their own.
  printf '5 6\n' >"$documents/input.txt"
  printf 'mine\n' >"$documents/notes.txt"
  (cd "$work/elsewhere" && printf '2\n\n' | DOSNUM_SHORTCUT=$inner "$wine" cmd /c '%DOSNUM_SHORTCUT%' >/dev/null 2>&1)
  [ "$(cat "$documents/input.txt")" = "5 6" ] || fail "the launcher overwrote the user's input.txt"

  msiexec /i "$old" /qn ALLUSERS=
  status=$?
  [ $status = $((1603 & 255)) ] || fail "0.0.0 over $version: status $status, not 1603's"
  [ "$(products)" = "dosnum $version" ] || fail "after the refused downgrade, installed: $(products)"

  msiexec /x "$msi" /qn ALLUSERS= || fail "uninstalling: status $?"
  [ -z "$(products)" ] || fail "after the uninstall, installed: $(products)"
  [ -e "$folder" ] && fail "the uninstall left $folder: $(find "$folder")"
  [ -e "$user_menu" ] && fail "the uninstall left the shortcuts: $(find "$user_menu")"
  [ "$(count "$(user_path)" dosnum)" = 0 ] || fail "the uninstall left the user's PATH entry: $(user_path)"
  [ "$(cat "$documents/notes.txt" 2>/dev/null)" = mine ] || fail "the uninstall took the user's notes.txt"
  [ "$(cat "$documents/input.txt" 2>/dev/null)" = "5 6" ] || fail "the uninstall took the user's input.txt"
  [ -f "$documents/zad4.res" ] || fail "the uninstall took zad4.res"
  ;;
all_users)
  folder="$drive/Program Files/dosnum"
  msiexec /i "$msi" /qn ALLUSERS=1 || fail "installing with ALLUSERS=1: status $?"
  [ "$(products)" = "dosnum $version" ] || fail "installed: $(products)"
  installed_files "$folder"
  [ -e "$profile/AppData/Local/Programs/dosnum" ] && fail "a per-machine install wrote the user's programs folder"
  # wine's msiexec keeps ProgramMenuFolder the user's with ALLUSERS=1, where Windows names the
  # common Start menu: either holds the four.
  if [ -d "$common_menu" ]; then menu=$common_menu; else menu=$user_menu; echo "note: wine put the per-machine shortcuts in the user's Start menu"; fi
  shortcuts "$menu"
  [ "$(count "$(machine_path)" 'C:\Program Files\dosnum\')" = 1 ] || fail "the machine's PATH names the folder not once: $(machine_path)"
  [ "$(count "$(user_path)" dosnum)" = 0 ] || fail "the user's PATH names dosnum: $(user_path)"
  polyval_from_path

  msiexec /x "$msi" /qn ALLUSERS=1 || fail "uninstalling: status $?"
  [ -z "$(products)" ] || fail "after the uninstall, installed: $(products)"
  [ -e "$folder" ] && fail "the uninstall left $folder: $(find "$folder")"
  [ -e "$menu" ] && fail "the uninstall left the shortcuts: $(find "$menu")"
  [ "$(count "$(machine_path)" dosnum)" = 0 ] || fail "the uninstall left the machine's PATH entry: $(machine_path)"
  ;;
*)
  echo "unknown case $case"; exit 2
  ;;
esac
[ $failed = 0 ] || { echo "msiexec's output:"; cat "$work/msiexec.out"; }
exit $failed
