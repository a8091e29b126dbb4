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
   [ -f "$prefix/VERSION" ]; then
  exit 0
fi

work=$prefix/src
rm -rf "$work"
# The versions the system's own libraries are built from (a mirror may lack a newer source), or
# the newest where they are not installed.
wanted=()
for pair in zlib:zlib1g libpng1.6:libpng16-16; do
  version=$(dpkg-query -W -f '${source:Version}' "${pair#*:}" 2>/dev/null || true)
  wanted+=("${pair%%:*}${version:+=$version}")
done
"$(dirname "$0")/debian_sources.sh" "$work" "${wanted[@]}"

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
mkdir -p "$prefix/licenses"
cp "$work/libpng1.6/LICENSE" "$prefix/licenses/libpng.txt"
sed -n '/Copyright notice/,$p' "$work/zlib/README" > "$prefix/licenses/zlib.txt"
{ echo "zlib $(basename "$(ls "$work"/zlib_*.dsc)" .dsc | cut -d_ -f2)"
  echo "libpng $(basename "$(ls "$work"/libpng1.6_*.dsc)" .dsc | cut -d_ -f2)"; } > "$prefix/VERSION"
rm -rf "$work"
