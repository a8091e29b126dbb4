#!/usr/bin/env bash
# Cross-builds the four programs for 64-bit Windows with mingw-w64 into build-windows/, and
# writes dist/dosnum-<version>-win64.zip: the programs, README.md, LICENSE, the example files and
# the licences of the libraries linked into them; and dist/dosnum-<version>-win64.msi, the
# installer of the same files (build_msi.sh) with the Start menu's launcher and the icon. With WINDOWS_TESTS=1 the build holds its own
# tests too (tests/windows_console, run under wine by ctest in that folder; ./dev.sh
# test-windows), which the zip leaves out. ./dev.sh windows installs what this needs and runs it.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${WINDOWS_BUILD:-build-windows}
host=x86_64-w64-mingw32
version=$(sed -n 's/^project(dosnum VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
read -r -a programs <<<"$(sed -n 's/^set(DOSNUM_PROGRAMS \(.*\))$/\1/p' CMakeLists.txt)"

packaging/win64_libs.sh "$build/libs"
libs=$(cd "$build/libs" && pwd)

# The toolchain file links everything statically, so that a program imports only the system's
# DLLs, and finds libpng under DOSNUM_DEPS_PREFIX. zlib is named by path: its package also holds
# an import library for zlib1.dll, which CMake's search for zlib picks.
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=$([ "${WINDOWS_TESTS:-0}" = 1 ] && echo ON || echo OFF) -DDOSNUM_WERROR=ON \
  -DDOSNUM_DEPS_PREFIX="$libs" -DZLIB_LIBRARY=/usr/$host/lib/libz.a \
  >"$build/configure.log" 2>&1 || { cat "$build/configure.log" >&2; exit 1; }
cmake --build "$build" -j4

name=dosnum-$version-win64
stage=$build/zip/$name
rm -rf "$build/zip"
mkdir -p "$stage/licenses" dist
for program in "${programs[@]}"; do
  $host-strip -o "$stage/$program.exe" "$build/$program/$program.exe"
done
cp README.md LICENSE docs/examples/input.txt docs/examples/zad4.dat "$stage/"
cp "$libs/licenses/libpng.txt" "$stage/licenses/libpng.txt"
{ echo "zlib $(dpkg-query -W -f '${Version}' libz-mingw-w64-dev) (Debian's libz-mingw-w64-dev), linked into the programs."
  echo; cat /usr/share/doc/libz-mingw-w64-dev/copyright; } > "$stage/licenses/zlib.txt"
top=$PWD
rm -f "$top/dist/$name.zip"
(cd "$build/zip" && zip -qrX "$top/dist/$name.zip" "$name")
echo "Windows programs: dist/$name.zip"

# The installer's files: the zip's, the example files in a folder of their own (the launcher
# copies them into the user's work folder), the launcher; and the icon, drawn from the SVG.
msi_stage=$build/msi/stage
rm -rf "$build/msi"
mkdir -p "$msi_stage/examples"
cp -r "$stage"/*.exe "$stage/README.md" "$stage/LICENSE" "$stage/licenses" "$msi_stage/"
cp docs/examples/input.txt docs/examples/zad4.dat "$msi_stage/examples/"
cp packaging/msi/dosnum-start.cmd "$msi_stage/"
packaging/make_icons.sh "$build/msi/icons" >/dev/null
packaging/build_msi.sh "$version" "$msi_stage" "$build/msi/icons/dosnum.ico" "dist/$name.msi"
echo "Windows installer: dist/$name.msi"
