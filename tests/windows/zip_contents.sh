#!/usr/bin/env bash
# The Windows zip holds, in one folder of its name, the four programs, README.md, LICENSE, the
# example files as docs/examples has them, and the licences of libpng and zlib; nothing else.
#   zip_contents.sh ZIP SOURCE_DIR PROGRAM...
set -u
zip=$1 src=$2
shift 2
command -v unzip >/dev/null || { echo "skipped: unzip not found"; exit 77; }
[ -f "$zip" ] || { echo "no $zip: ./dev.sh windows writes it"; exit 1; }
top=$(basename "$zip" .zip)
want=$( { for p in "$@"; do echo "$top/$p.exe"; done
          printf '%s\n' "$top/README.md" "$top/LICENSE" "$top/input.txt" "$top/zad4.dat" \
            "$top/licenses/libpng.txt" "$top/licenses/zlib.txt"; } | sort)
got=$(unzip -Z1 "$zip" | grep -v '/$' | sort)
failed=0
if [ "$want" != "$got" ]; then
  echo "the zip's files differ:"; diff <(echo "$want") <(echo "$got"); failed=1
fi
for f in README.md LICENSE docs/examples/input.txt docs/examples/zad4.dat; do
  unzip -p "$zip" "$top/$(basename "$f")" | cmp -s - "$src/$f" || { echo "$(basename "$f") differs from $f"; failed=1; }
done
exit $failed
