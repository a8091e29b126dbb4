#!/usr/bin/env bash
# A Windows program must start on a bare Windows 10 or 11: the DLLs it imports, as objdump reads
# them off its import table, must all be the system's own, none of the compiler's runtime
# (libstdc++, libgcc, libwinpthread) nor a library such as zlib or libpng.
#   imports.sh OBJDUMP PROGRAM.exe
set -u
objdump=$1 exe=$2
command -v "$objdump" >/dev/null || { echo "skipped: $objdump not found (./dev.sh windows installs mingw-w64)"; exit 77; }
[ -f "$exe" ] || { echo "no $exe"; exit 2; }
dlls=$("$objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p') || exit 2
[ -n "$dlls" ] || { echo "$exe: no import table read"; exit 1; }
failed=0
while read -r dll; do
  case ${dll,,} in
    kernel32.dll | user32.dll | gdi32.dll | advapi32.dll | shell32.dll | ole32.dll | \
      comdlg32.dll | imm32.dll | winmm.dll | bcrypt.dll | ntdll.dll | msvcrt.dll | \
      ucrtbase.dll | api-ms-win-*.dll) echo "  $dll" ;;
    *) echo "  $dll: not a system DLL"; failed=1 ;;
  esac
done <<<"$dlls"
exit $failed
