#!/bin/sh
# x87::Extended built with Emscripten and run under node.
#   x87_wasm.sh check SOURCE_DIR X87_DIGEST [COUNT]: the WebAssembly build's digests of every
#     operation against the real x87's (X87_DIGEST, the native x87_digest, with "real").
#   x87_wasm.sh bench SOURCE_DIR [ROUNDS]: x87_bench under node.
set -eu
mode=$1
src=$2
: "${NODE_PATH:=/usr/share/nodejs}"
export NODE_PATH
work=$(mktemp -d "${TMPDIR:-/tmp}/x87_wasm.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
build() {
  em++ -std=c++20 -O2 -sWASM_ASYNC_COMPILATION=0 -sENVIRONMENT=node -I"$src/x87" \
    "$src/x87/extended.cpp" "$src/tests/unit/x87/$1.cpp" -o "$work/$1.js"
}
case $mode in
  check)
    digest=$3
    count=${4:-200000}
    build x87_digest
    node "$work/x87_digest.js" "$count" >"$work/wasm.txt"
    "$digest" "$count" real >"$work/real.txt"
    if cmp -s "$work/wasm.txt" "$work/real.txt"; then
      echo "x87_wasm: WebAssembly digests are the real x87's for $count operands of each operation"
    else
      echo "x87_wasm: WebAssembly digests differ from the real x87's (left: WebAssembly)"
      diff "$work/wasm.txt" "$work/real.txt" || true
      exit 1
    fi
    ;;
  bench)
    build x87_bench
    node "$work/x87_bench.js" "${3:-21}"
    ;;
  *)
    echo "usage: x87_wasm.sh check SOURCE_DIR X87_DIGEST [COUNT] | bench SOURCE_DIR [ROUNDS]" >&2
    exit 2
    ;;
esac
