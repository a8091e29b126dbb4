#!/usr/bin/env bash
# Builds the libraries the browser's programs link into PREFIX: zlib and libpng from Debian's
# source packages (zlib, libpng1.6; fetched by debian_sources.sh), compiled with Emscripten's
# emcc. Emscripten's own ports of them would be downloaded. Nothing of either is kept in the
# repository. A second run with both in place does nothing.
#   web_libs.sh PREFIX
set -euo pipefail
prefix=$(mkdir -p "$1" && cd "$1" && pwd)
# Debian's emscripten finds its acorn there under a newer node.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

if [ -f "$prefix/lib/libpng16.a" ] && [ -f "$prefix/lib/libz.a" ] && [ -f "$prefix/include/png.h" ] &&
   [ -f "$prefix/VERSION" ] && [ -f "$prefix/licenses/libpng.txt" ]; then
  echo "zlib and libpng for the browser: $(tr '\n' ' ' < "$prefix/VERSION")(built before)"
  exit 0
fi

work=$prefix/src
rm -rf "$work"
# The archive's newest sources, as for the Windows build (debian_sources.sh says why).
"$(dirname "$0")/debian_sources.sh" "$work" zlib libpng1.6

# Small code first: the whole site must stay small.
cflags="-Oz"
echo "Building zlib and libpng with emcc (log: $work/build.log)"
(
  cd "$work/zlib"
  CFLAGS="$cflags" emconfigure ./configure --static --prefix="$prefix"
  emmake make -j4 libz.a
  emmake make install-libs-only 2>/dev/null || {
    mkdir -p "$prefix/lib" "$prefix/include"
    cp libz.a "$prefix/lib/" && cp zlib.h zconf.h "$prefix/include/"
  }
  cd "$work/libpng1.6"
  # No assembler for another processor, no tools: the library alone.
  emconfigure ./configure --host=wasm32-unknown-emscripten --prefix="$prefix" --disable-shared \
    --enable-static --disable-tools --disable-hardware-optimizations CFLAGS="$cflags" \
    CPPFLAGS="-I$prefix/include" LDFLAGS="-L$prefix/lib"
  emmake make -j4 libpng16.la
  emmake make install-libLTLIBRARIES install-pkgincludeHEADERS install-nodist_pkgincludeHEADERS
) >"$work/build.log" 2>&1 || { tail -n 30 "$work/build.log" >&2; echo "web_libs: the libraries did not build" >&2; exit 1; }
[ -f "$prefix/include/png.h" ] || cp "$prefix/include/libpng16/"*.h "$prefix/include/"
[ -f "$prefix/lib/libpng16.a" ] || { echo "web_libs: libpng16.a missing" >&2; exit 1; }
zlib_version=$(basename "$(ls "$work"/zlib_*.dsc)" .dsc | cut -d_ -f2)
png_version=$(basename "$(ls "$work"/libpng1.6_*.dsc)" .dsc | cut -d_ -f2)
mkdir -p "$prefix/licenses"
{ echo "libpng $png_version (Debian's source package libpng1.6), compiled into the programs."
  echo; cat "$work/libpng1.6/LICENSE"; } > "$prefix/licenses/libpng.txt"
{ echo "zlib $zlib_version (Debian's source package zlib), compiled into the programs."
  echo; sed -n '/Copyright notice/,$p' "$work/zlib/README"; } > "$prefix/licenses/zlib.txt"
printf 'zlib %s\nlibpng %s\n' "$zlib_version" "$png_version" > "$prefix/VERSION"
echo "Built zlib $zlib_version and libpng $png_version for the browser"
rm -rf "$work"
