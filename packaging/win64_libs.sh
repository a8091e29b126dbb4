#!/usr/bin/env bash
# Builds the libraries the Windows programs link statically into PREFIX: libpng from Debian's
# source package (libpng1.6), built with the mingw-w64 cross compiler against the zlib of
# Debian's libz-mingw-w64-dev. Nothing of either is kept in the repository. A second run with
# the library in place does nothing.
#   win64_libs.sh PREFIX
# The source package comes through apt with the system's own sources, their "deb" entries read
# as "deb-src", and lists of its own under PREFIX: the system's lists are left as they are. apt
# checks the files against the signed index, and dpkg-source -x checks them against the .dsc.
set -euo pipefail
prefix=$(mkdir -p "$1" && cd "$1" && pwd)
host=x86_64-w64-mingw32
sysroot=/usr/$host

[ -f "$sysroot/lib/libz.a" ] || { echo "win64_libs: $sysroot/lib/libz.a missing (libz-mingw-w64-dev)" >&2; exit 1; }
if [ -f "$prefix/lib/libpng16.a" ] && [ -f "$prefix/include/png.h" ] && [ -f "$prefix/VERSION" ]; then
  exit 0
fi

work=$prefix/src
rm -rf "$work"
mkdir -p "$work/lists/partial" "$work/parts"
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  case $f in
    *.sources) sed 's/^Types: deb$/Types: deb-src/' "$f" > "$work/parts/$(basename "$f")" ;;
    *) sed -n 's/^deb /deb-src /p' "$f" > "$work/parts/$(basename "$f" .list).list" ;;
  esac
done
apt_opts=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$work/parts"
          -o Dir::State::Lists="$work/lists")
# apt's download user cannot write into root's folders; the files are checked all the same.
[ "$(id -u)" = 0 ] && apt_opts+=(-o APT::Sandbox::User=root)

echo "Fetching the source of libpng1.6 (apt-get source)"
(cd "$work" && apt-get "${apt_opts[@]}" update -qq >"$work/apt.log" 2>&1 &&
  apt-get "${apt_opts[@]}" source --download-only libpng1.6 >>"$work/apt.log" 2>&1) ||
  { tail -n 20 "$work/apt.log" >&2; echo "win64_libs: could not fetch libpng1.6's source" >&2; exit 1; }
dsc=$(ls "$work"/libpng1.6_*.dsc)
(cd "$work" && dpkg-source -x "$dsc" libpng >"$work/dpkg-source.log" 2>&1) ||
  { cat "$work/dpkg-source.log" >&2; echo "win64_libs: $dsc does not unpack" >&2; exit 1; }

echo "Building libpng $(basename "$dsc" .dsc | cut -d_ -f2) for $host (log: $work/build.log)"
(
  cd "$work/libpng"
  ./configure --host=$host --prefix="$prefix" --disable-shared --enable-static \
    --disable-tools CFLAGS=-O2 CPPFLAGS="-I$sysroot/include" LDFLAGS="-L$sysroot/lib"
  make -j4 libpng16.la
  make install-libLTLIBRARIES install-pkgincludeHEADERS install-nodist_pkgincludeHEADERS
) >"$work/build.log" 2>&1 || { tail -n 30 "$work/build.log" >&2; echo "win64_libs: libpng did not build" >&2; exit 1; }
[ -f "$prefix/include/png.h" ] || cp "$prefix/include/libpng16/"*.h "$prefix/include/"
basename "$dsc" .dsc | cut -d_ -f2 > "$prefix/VERSION"
cp "$work/libpng/LICENSE" "$prefix/LICENSE.libpng"
rm -rf "$work"
