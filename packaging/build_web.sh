#!/usr/bin/env bash
# Builds the four programs for the browser with Debian's Emscripten into BUILD_DIR, and copies
# each, the script <program>.js and its WebAssembly <program>.wasm, into OUT_DIR (the page is built
# around them: web/assemble.sh where it is in the tree). libpng and zlib are built first from
# Debian's source packages (packaging/web_libs.sh, into BUILD_DIR/libs; a second run reuses them);
# their licences go into OUT_DIR/licenses.
#   build_web.sh BUILD_DIR OUT_DIR
set -euo pipefail
[ $# = 2 ] || { echo "usage: build_web.sh BUILD_DIR OUT_DIR" >&2; exit 2; }
cd "$(dirname "$0")/.."
mkdir -p "$1" "$2"
build=$(cd "$1" && pwd)
out=$(cd "$2" && pwd)
# Debian's emscripten finds its acorn there under a newer node.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
read -r -a programs <<<"$(sed -n 's/^set(DOSNUM_PROGRAMS \(.*\))$/\1/p' CMakeLists.txt)"

packaging/web_libs.sh "$build/libs"
libs=$build/libs

emcmake cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=MinSizeRel -DDOSNUM_WERROR=ON -DBUILD_TESTING=OFF \
  -DDOSNUM_DEPS_PREFIX="$libs" -DPNG_LIBRARY="$libs/lib/libpng16.a" -DPNG_PNG_INCLUDE_DIR="$libs/include" \
  -DZLIB_LIBRARY="$libs/lib/libz.a" -DZLIB_INCLUDE_DIR="$libs/include" \
  >"$build/configure.log" 2>&1 || { cat "$build/configure.log" >&2; exit 1; }
cmake --build "$build" -j"$(nproc)"
for program in "${programs[@]}"; do
  cp "$build/$program/$program.js" "$build/$program/$program.wasm" "$out/"
done
# The licences of the libraries compiled in, each naming its version, for the site.
rm -rf "$out/licenses"
cp -r "$libs/licenses" "$out/licenses"
echo "Programs for the browser: $(printf "$out/%s.js " "${programs[@]}")"
