#!/usr/bin/env bash
# Builds the libraries the Windows programs link statically into PREFIX: libpng from Debian's
# source package (libpng1.6, fetched by debian_sources.sh), built with the mingw-w64 cross
# compiler against the zlib of Debian's libz-mingw-w64-dev: the archive's newest source, as for the
# browser's build (debian_sources.sh says why). Nothing of either is kept in the
# repository. A second run with the library in place does nothing.
#   win64_libs.sh PREFIX
set -euo pipefail
prefix=$(mkdir -p "$1" && cd "$1" && pwd)
host=x86_64-w64-mingw32
sysroot=/usr/$host

[ -f "$sysroot/lib/libz.a" ] || { echo "win64_libs: $sysroot/lib/libz.a missing (libz-mingw-w64-dev)" >&2; exit 1; }
if [ -f "$prefix/lib/libpng16.a" ] && [ -f "$prefix/include/png.h" ] && [ -f "$prefix/VERSION" ] &&
   [ -f "$prefix/licenses/libpng.txt" ]; then
  echo "libpng for Windows: $(cat "$prefix/VERSION") (built before)"
  exit 0
fi

work=$prefix/src
rm -rf "$work"
"$(dirname "$0")/debian_sources.sh" "$work" libpng1.6
dsc=$(ls "$work"/libpng1.6_*.dsc)

echo "Building libpng $(basename "$dsc" .dsc | cut -d_ -f2) for $host (log: $work/build.log)"
(
  cd "$work/libpng1.6"
  ./configure --host=$host --prefix="$prefix" --disable-shared --enable-static \
    --disable-tools CFLAGS=-O2 CPPFLAGS="-I$sysroot/include" LDFLAGS="-L$sysroot/lib"
  make -j4 libpng16.la
  make install-libLTLIBRARIES install-pkgincludeHEADERS install-nodist_pkgincludeHEADERS
) >"$work/build.log" 2>&1 || { tail -n 30 "$work/build.log" >&2; echo "win64_libs: libpng did not build" >&2; exit 1; }
[ -f "$prefix/include/png.h" ] || cp "$prefix/include/libpng16/"*.h "$prefix/include/"
version=$(basename "$dsc" .dsc | cut -d_ -f2)
mkdir -p "$prefix/licenses"
{ echo "libpng $version (Debian's source package libpng1.6), linked into the programs."
  echo; cat "$work/libpng1.6/LICENSE"; } > "$prefix/licenses/libpng.txt"
echo "$version" > "$prefix/VERSION"
rm -rf "$work"
