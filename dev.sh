#!/usr/bin/env bash
# Sets up what is missing, builds, and then runs a program or the tests. Safe to run again.
#   ./dev.sh run [program]        (tabgraph when none is named)
#   ./dev.sh test                 (the Linux builds' tests, the browser's under node and in
#                                  headless Chromium, then the Windows build's under wine)
#   ./dev.sh fuzz [seconds]       (each fuzz target for that long, 30 s when not given)
#   ./dev.sh bench                (and the Windows programs under wine where build-windows is)
#   ./dev.sh bench-windows        (the Windows programs under wine alone)
#   ./dev.sh bench-web            (the browser site in headless chromium: bench/web.sh)
#   ./dev.sh package              (the Debian package in dist/, checked with lintian)
#   ./dev.sh windows              (the 64-bit Windows programs, dist/dosnum-<version>-win64.zip
#                                  and the installer, dist/dosnum-<version>-win64.msi)
#   ./dev.sh test-windows         (windows, then the Windows programs' tests under wine)
#   ./dev.sh web                  (the four programs in a browser tab, dist/dosnum-<version>-web.zip)
set -euo pipefail
cd "$(dirname "$0")"

# The programs, as the top CMakeLists.txt lists them.
read -r -a programs <<<"$(sed -n 's/^set(DOSNUM_PROGRAMS \(.*\))$/\1/p' CMakeLists.txt)"

# Debian packages for the build and the tests; bench adds its own.
packages=(g++ cmake make pkg-config libgtest-dev libpng-dev libsdl2-dev libvterm-dev
          hershey-fonts-data locales xvfb xfonts-base xauth xdotool imagemagick valgrind groff-base
          tmux strace xterm)
# The arithmetic's numbers compared with the Windows build under wine (tests/digits).
packages+=(g++-mingw-w64-x86-64-win32 wine64)
# The terminal pictures' anchors (img2sixel, chafa) and libsixel, the library alternative.
bench_packages=(libbenchmark-dev gnuplot-nox time chafa libsixel-bin libsixel-dev)
fuzz_packages=(clang libclang-rt-14-dev)
# windows adds these: the cross compiler, Debian's zlib for it, dpkg-source for libpng's source
# package, zip, wixl and msitools for the installer, rsvg-convert and ImageMagick for its icon,
# and wine64 to run the programs.
windows_packages=(cmake make hershey-fonts-data mingw-w64 libz-mingw-w64-dev dpkg-dev zip
                  wixl msitools librsvg2-bin imagemagick)
wine_packages=(wine wine64)
# The browser's programs: Debian's Emscripten (and dpkg-source for zlib's and libpng's source
# packages), node with its npm for xterm.js, Workbox, Lighthouse and the tests' puppeteer-core,
# zip, and librsvg2-bin and ImageMagick for the icons (packaging/make_icons.sh); Chromium for the
# page's tests.
web_packages=(emscripten nodejs cmake make dpkg-dev zip librsvg2-bin imagemagick)
web_test_packages=(chromium)
# package adds these, and then the build dependencies that debian/control names.
package_packages=(dpkg-dev debhelper lintian devscripts)

# apt-get as root: through sudo where this is not root.
sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)

install_missing() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq \
    "${missing[@]}" >/dev/null
}

# npm where node came without it (Debian's nodejs; another nodejs package may bring its own npm,
# which Debian's npm would replace).
install_npm() {
  command -v npm >/dev/null || install_missing npm
}

# Installs debian/control's build dependencies where any is missing.
install_build_deps() {
  dpkg-checkbuilddeps >/dev/null 2>&1 && return 0
  echo "Installing the package's build dependencies"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get build-dep -y -qq ./ >/dev/null
}

# build DIR [cmake options...]
build() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j"$(nproc)"
}

# The Windows build with its own tests under wine, then this machine's plain build, whose tests
# include the Windows programs' (their imports, the zip, the end-to-end cases under wine) and,
# with web_site run before, the browser's.
windows_and_plain_builds() {
  WINDOWS_TESTS=1 packaging/build_win64.sh
  ctest --test-dir build-windows --output-on-failure -j"$(nproc)"
  build build -DDOSNUM_WERROR=ON -DDOSNUM_WINDOWS_BUILD="$PWD/build-windows" \
    ${web_build:+-DDOSNUM_WEB_BUILD="$PWD/build-web"}
}

# The programs built for the browser (build-web/site-modules), the site around them
# (build-web/dosnum-<version>-web, xterm.js from web/node_modules) and its zip in dist/.
web_site() {
  local version
  version=$(sed -n 's/^project(dosnum VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
  packaging/build_web.sh build-web build-web/site-modules
  mkdir -p dist
  rm -f "dist/dosnum-$version-web.zip"
  web/assemble.sh build-web/site-modules "build-web/dosnum-$version-web" "$PWD/dist/dosnum-$version-web.zip"
  echo "The site: build-web/dosnum-$version-web (dist/dosnum-$version-web.zip)"
  web_build=1
}

case "${1:-run}" in
  run)
    program=${2:-${programs[0]}}
    if [[ " ${programs[*]} " != *" $program "* ]]; then
      echo "unknown program: $program (one of: ${programs[*]})" >&2
      exit 2
    fi
    install_missing "${packages[@]}"
    build build >/dev/null
    exec "build/$program/$program"
    ;;
  test)
    # Every test twice: under AddressSanitizer and UndefinedBehaviorSanitizer (valgrind's
    # memcheck cases aside, which need a plain build), and in the plain build. Then the Windows
    # build with its own tests under wine, and from the plain build the Windows programs' tests:
    # their imports, the zip, and the end-to-end cases under wine.
    install_missing "${packages[@]}" "${windows_packages[@]}" "${wine_packages[@]}" \
      "${web_packages[@]}" "${web_test_packages[@]}"
    install_npm
    web_site
    build build-sanitize -DDOSNUM_WERROR=ON -DDOSNUM_SANITIZE=ON
    ctest --test-dir build-sanitize --output-on-failure -j"$(nproc)" -E '^memcheck\.'
    windows_and_plain_builds
    ctest --test-dir build --output-on-failure -j"$(nproc)"
    ;;
  fuzz)
    install_missing "${packages[@]}" "${fuzz_packages[@]}"
    CC=clang CXX=clang++ build build-fuzz -DDOSNUM_FUZZ=ON
    tests/fuzz/run_fuzzers.sh build-fuzz "${2:-30}"
    ;;
  bench)
    install_missing "${packages[@]}" "${bench_packages[@]}"
    build build -DDOSNUM_BENCH=ON
    bench/run.sh
    # The Windows programs under wine, when they are built (./dev.sh windows).
    if [ -x build-windows/tabgraph/tabgraph.exe ] && [ -x /usr/lib/wine/wine64 ]; then
      bench/wine.sh
    else
      echo "Under wine: skipped (no build-windows/: ./dev.sh windows, then ./dev.sh bench-windows)"
    fi
    ;;
  bench-windows)
    # The Windows programs under wine alone, against the C floors cross-built.
    install_missing "${packages[@]}" "${bench_packages[@]}" "${windows_packages[@]}" "${wine_packages[@]}"
    packaging/build_win64.sh
    build build -DDOSNUM_BENCH=ON
    bench/wine.sh
    ;;
  bench-web)
    install_missing "${web_packages[@]}" "${web_test_packages[@]}"
    install_npm
    web_site
    bench/web.sh build-web/site-modules
    ;;
  windows)
    install_missing "${windows_packages[@]}" "${wine_packages[@]}"
    packaging/build_win64.sh
    ;;
  test-windows)
    # The Windows build and its zip, with its own tests (the console under wine); then this
    # machine's build for the test tools, and from there the tests of the Windows programs:
    # their imports, the zip, and the end-to-end cases under wine.
    install_missing "${packages[@]}" "${windows_packages[@]}" "${wine_packages[@]}"
    windows_and_plain_builds
    ctest --test-dir build --output-on-failure -j"$(nproc)" -L '^(wine|windows)$'
    ;;
  web)
    install_missing "${web_packages[@]}"
    install_npm
    web_site
    ;;
  package)
    install_missing "${package_packages[@]}"
    install_build_deps
    packaging/build_deb.sh
    ;;
  *)
    echo "usage: ./dev.sh run [$(IFS='|'; echo "${programs[*]}")] | test | fuzz [seconds] | bench | package | windows | test-windows | bench-windows | web | bench-web" >&2
    exit 2
    ;;
esac
