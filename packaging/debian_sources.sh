#!/usr/bin/env bash
# Fetches Debian source packages and unpacks each into WORK/<package>, for the libraries that the
# Windows and the browser builds compile themselves. They come through apt with the system's own
# sources, their "deb" entries read as "deb-src", and lists of its own under WORK: the system's
# lists are left as they are. apt checks the files against the signed index, and dpkg-source -x
# checks them against the .dsc.
#
# Each package's newest source in the archive is taken, never a version named here or the one the
# system has installed: the archive drops a version as soon as a security update replaces it, so
# a named version stops a build on any machine made before that update. The Windows and the
# browser builds both come through here and so compile the same version; what was taken is
# printed, and each build names it beside the library's licence. The programs' output does not
# depend on it: every setting that shapes a PNG's bytes is set in our code.
#   debian_sources.sh WORK PACKAGE...
set -euo pipefail
work=$1
shift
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

echo "Fetching the sources of $* (apt-get source)"
(cd "$work" && apt-get "${apt_opts[@]}" update -qq >"$work/apt.log" 2>&1 &&
  apt-get "${apt_opts[@]}" source --download-only "$@" >>"$work/apt.log" 2>&1) ||
  { tail -n 20 "$work/apt.log" >&2; echo "debian_sources: could not fetch $*" >&2; exit 1; }
for package in "$@"; do
  dsc=$(ls "$work"/"${package}"_*.dsc)
  echo "Took $package $(basename "$dsc" .dsc | cut -d_ -f2) (the archive's newest source)"
  (cd "$work" && dpkg-source -x "$dsc" "$package" >>"$work/dpkg-source.log" 2>&1) ||
    { cat "$work/dpkg-source.log" >&2; echo "debian_sources: $dsc does not unpack" >&2; exit 1; }
done
