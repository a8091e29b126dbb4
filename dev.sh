#!/usr/bin/env bash
# Sets up what is missing, builds, and then runs a program or the tests. Safe to run again.
#   ./dev.sh run [tabgraph|polyval|exprval|matcount]   (tabgraph when none is named)
#   ./dev.sh test
#   ./dev.sh bench
set -euo pipefail
cd "$(dirname "$0")"

# Debian packages for the build and the tests; bench adds its own.
packages=(g++ cmake make pkg-config libgtest-dev libpng-dev libsdl2-dev libhersheyfont-dev
          hershey-fonts-data locales xvfb xauth xdotool imagemagick)
bench_packages=(libbenchmark-dev gnuplot-nox hyperfine valgrind time)

install_missing() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" >/dev/null
}

build() {
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build build -j"$(nproc)"
}

case "${1:-run}" in
  run)
    program=${2:-tabgraph}
    case "$program" in tabgraph|polyval|exprval|matcount) ;; *)
      echo "unknown program: $program (tabgraph, polyval, exprval or matcount)" >&2; exit 2;; esac
    install_missing "${packages[@]}"
    build >/dev/null
    exec "build/$program/$program"
    ;;
  test)
    install_missing "${packages[@]}"
    build -DDOSNUM_WERROR=ON
    ctest --test-dir build --output-on-failure -j"$(nproc)"
    ;;
  bench)
    install_missing "${packages[@]}" "${bench_packages[@]}"
    build -DDOSNUM_BENCH=ON
    bench/run.sh
    ;;
  *)
    echo "usage: ./dev.sh run [program] | ./dev.sh test | ./dev.sh bench" >&2
    exit 2
    ;;
esac
