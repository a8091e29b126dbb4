#!/bin/sh
# Writes the browser site: assemble.sh MODULES_DIR OUT_DIR [ZIP]
#   MODULES_DIR holds tabgraph.js, polyval.js, exprval.js and matcount.js (Emscripten builds),
#   each with its .wasm beside it (a stand-in program of the tests may have none);
#   OUT_DIR gets index.html, the page's scripts and style, the web app's manifest and icons
#   (packaging/make_icons.sh), xterm.js and its image addon from node_modules (npm ci when
#   missing or older than the lock file), the example files, the four programs, each .wasm again
#   as a script for the page opened from disk, the licences of the libraries in the programs
#   (MODULES_DIR/licenses), and last the service worker with the list of
#   every file and its hash (web/precache.js). With ZIP, OUT_DIR is also zipped there, as one
#   folder named after OUT_DIR.
set -eu

if [ $# -lt 2 ] || [ $# -gt 3 ]; then
  echo "usage: $0 MODULES_DIR OUT_DIR [ZIP]" >&2
  exit 2
fi
modules=$1
out=$2
zip=${3:-}
web=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$web")

for program in tabgraph polyval exprval matcount; do
  if [ ! -f "$modules/$program.js" ]; then
    echo "$0: $modules/$program.js is missing" >&2
    exit 1
  fi
done

sh "$web/npm_ready.sh"

# Never empty a folder that is not a site written here before.
if [ -d "$out" ] && [ -n "$(ls -A "$out")" ] && [ ! -f "$out/index.html" ]; then
  echo "$0: $out is not empty and holds no site: not overwritten" >&2
  exit 1
fi
rm -rf "$out"
mkdir -p "$out"
cp "$web"/site/index.html "$web"/site/style.css "$web"/site/*.js "$out"/
nm="$web/node_modules/@xterm"
cp "$nm/xterm/lib/xterm.js" "$nm/xterm/css/xterm.css" "$out"/
cp "$nm/xterm/LICENSE" "$out/xterm.LICENSE"
cp "$nm/addon-image/lib/addon-image.js" "$out"/
cp "$nm/addon-image/LICENSE" "$out/addon-image.LICENSE"
cp "$top/docs/examples/input.txt" "$top/docs/examples/zad4.dat" "$out"/
cp "$top/LICENSE" "$out/LICENSE"
# The licences of zlib and libpng, compiled into the programs, each naming its version.
if [ -d "$modules/licenses" ]; then
  cp -r "$modules/licenses" "$out/licenses"
fi
for program in tabgraph polyval exprval matcount; do
  cp "$modules/$program.js" "$out/$program.js"
  if [ -f "$modules/$program.wasm" ]; then
    cp "$modules/$program.wasm" "$out/$program.wasm"
    chmod 644 "$out/$program.wasm"
    # From disk the page may not fetch the .wasm: the same bytes as a script.
    {
      printf '// %s.wasm for the page opened from disk.\n' "$program"
      printf '(self.DOSNUM_WASM = self.DOSNUM_WASM || {}).%s = "%s";\n' "$program" "$(base64 -w0 "$modules/$program.wasm")"
    } >"$out/$program.wasm.js"
  fi
done

# The installed app's manifest and icons, the favicon among them, drawn from our own picture; the
# style of the page's app parts (pwa.js) after the page's own.
icons=$(mktemp -d)
"$top/packaging/make_icons.sh" "$icons" >/dev/null
"$top/packaging/make_icons.sh" --maskable "$icons" >/dev/null
cp "$icons"/icon-32.png "$icons"/icon-192.png "$icons"/icon-512.png "$icons"/maskable-192.png "$icons"/maskable-512.png "$out"/
rm -rf "$icons"
cp "$web/site/manifest.webmanifest" "$out"/
cat "$web/site/app.css" >>"$out/style.css"

# The example files again as a script, for the first visit: a page opened from disk may not
# read files beside it.
{
  printf '// The example files the programs\x27 folder starts with.\n'
  printf 'window.DOSNUM_EXAMPLES = {\n'
  printf '  "input.txt": "%s",\n' "$(base64 -w0 "$top/docs/examples/input.txt")"
  printf '  "zad4.dat": "%s"\n' "$(base64 -w0 "$top/docs/examples/zad4.dat")"
  printf '};\n'
} >"$out/examples.js"

# The page's texts in its markup, in every language (web/page_texts.js).
node "$web/page_texts.js" "$out/index.html"

# Last, when every other file is in place: the service worker, its list of them all.
node "$web/precache.js" "$out"

if [ -n "$zip" ]; then
  case $zip in /*) ;; *) zip="$(pwd)/$zip" ;; esac
  rm -f "$zip"
  mkdir -p "$(dirname "$zip")"
  (cd "$(dirname "$out")" && zip -q -9 -r -X "$zip" "$(basename "$out")")
fi
