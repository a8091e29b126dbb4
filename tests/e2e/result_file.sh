#!/usr/bin/env bash
# zad4.res and tabgraph.png written by the real programs in hostile moments: a signal delivered
# while the file is being written (strace delivers it as the program enters the system call), and
# a full file system (a small tmpfs mounted here). The folder must then hold the old file or the
# whole new one and nothing else, and a failure must be reported with status 1.
#   result_file.sh CASE BUILD_DIR   (the programs are BUILD_DIR/<program>/<program>)
# CASE: signal_while_writing, signal_while_naming, killed_while_naming, full_disk, full_output.
# Exits 77 (skipped) where strace cannot trace or a tmpfs cannot be mounted.
set -u
case_name=$1 build=$2
work=$(mktemp -d)
mounted=
cleanup() {
  cd /
  [ -n "$mounted" ] && umount "$mounted"
  rm -rf "$work"
}
trap cleanup EXIT
export LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY

# Each program with the input of a whole dialogue that writes its file.
input_of() { case $1 in matcount) printf '2\nx' ;; tabgraph) printf '0\n1\n0.5\nxx' ;; esac; }
file_of() { case $1 in matcount) echo zad4.res ;; tabgraph) echo tabgraph.png ;; esac; }
# A folder with the program's input files and an old result.
prepare() {
  mkdir -p "$1" && rm -rf "${1:?}"/*
  printf '3\n1 -2 3\n0 5 -6\n7 0 -9\n' > "$1/zad4.dat"
  printf 'old result' > "$1/$(file_of "$2")"
}
# The file of a run with nothing in the way, to tell a whole new file from a part of one.
reference() {
  prepare "$work/reference" "$1"
  (cd "$work/reference" && input_of "$1" | "$build/$1/$1" > /dev/null 2>&1)
  cat "$work/reference/$(file_of "$1")"
}

failed=0
fail() { echo "$*"; failed=1; }
# The folder holds the old file, or the new one whole when `new_allowed`, and nothing else but
# what `also` matches (an extended regular expression of names).
check_folder() {
  local dir=$1 program=$2 new_allowed=$3 also=${4:-} file
  file=$(file_of "$program")
  if ! cmp -s "$dir/$file" <(printf 'old result'); then
    if [ "$new_allowed" = yes ]; then
      cmp -s "$dir/$file" <(reference "$program") || fail "$program: $file is neither the old file nor the whole new one"
    else
      fail "$program: $file was changed"
    fi
  fi
  local left
  left=$(ls -A "$dir" | grep -vxE "zad4\.dat|$file|out|err|filler${also:+|$also}")
  [ -z "$left" ] || fail "$program: left behind: $left"
}

case $case_name in
  signal_while_writing | signal_while_naming)
    command -v strace > /dev/null && strace -qq -o /dev/null true 2> /dev/null ||
      { echo "strace cannot trace here"; exit 77; }
    if [ "$case_name" = signal_while_writing ]; then
      # At fsync the bytes are all written and the file has no name yet.
      call=fsync when=1 signals="TERM INT HUP KILL" new_allowed=no
    else
      # Over an old file, the first link fails and the second gives the new file a temporary
      # name, to be renamed over the old one: the signal comes as that link is made.
      call=linkat when=2 signals="TERM INT HUP" new_allowed=yes
    fi
    for program in matcount tabgraph; do
      for sig in $signals; do
        dir="$work/$program-$sig"
        prepare "$dir" "$program"
        (cd "$dir" && input_of "$program" |
           strace -qq -o /dev/null -e trace="$call" -e inject="$call:signal=SIG$sig:when=$when" \
             "$build/$program/$program" > out 2> err) 2> /dev/null  # not the shell's "Killed"
        status=$?
        want=$((128 + $(kill -l "$sig")))
        [ "$status" = "$want" ] || fail "$program, SIG$sig: status $status, expected $want"
        check_folder "$dir" "$program" "$new_allowed"
      done
    done
    ;;
  killed_while_naming)
    # SIGKILL as the new file, under its temporary name, is renamed over the old one: no program
    # can clean up then. The old file stays, the temporary file is the only thing left, and the
    # next run that writes the file removes it.
    command -v strace > /dev/null && strace -qq -o /dev/null true 2> /dev/null ||
      { echo "strace cannot trace here"; exit 77; }
    for program in matcount tabgraph; do
      dir="$work/$program"
      file=$(file_of "$program")
      prepare "$dir" "$program"
      (cd "$dir" && input_of "$program" |
         strace -qq -o /dev/null -e trace=rename,renameat,renameat2 \
           -e inject=rename,renameat,renameat2:signal=SIGKILL \
           "$build/$program/$program" > out 2> err) 2> /dev/null
      status=$?
      [ "$status" = 137 ] || fail "$program: status $status, expected 137"
      temporary="\.${file//./\\.}\.tmp\.[A-Za-z0-9]{6}"
      check_folder "$dir" "$program" no "$temporary"
      [ "$(ls -A "$dir" | grep -cxE "$temporary")" = 1 ] || fail "$program: no temporary file: $(ls -A "$dir")"
      (cd "$dir" && input_of "$program" | "$build/$program/$program" > out 2> err)
      status=$?
      [ "$status" = 0 ] || fail "$program, the next run: status $status"
      check_folder "$dir" "$program" yes
      cmp -s "$dir/$file" <(reference "$program") || fail "$program: the next run did not write $file"
    done
    ;;
  full_disk | full_output)
    dir="$work/small"
    mkdir "$dir"
    mount -t tmpfs -o size=256k tmpfs "$dir" 2> /dev/null || { echo "cannot mount a tmpfs here"; exit 77; }
    mounted=$dir
    for program in matcount tabgraph; do
      prepare "$dir" "$program"
      head -c 1M /dev/zero > "$dir/filler" 2> /dev/null  # fills the file system
      if [ "$case_name" = full_disk ]; then
        (cd "$dir" && input_of "$program" | "$build/$program/$program" > /dev/null 2> "$work/err")
        status=$?
        message="$(file_of "$program"): не вдалося записати файл (No space left on device)"
      else
        # Standard output to a file on the full file system.
        (cd "$dir" && input_of "$program" | "$build/$program/$program" > "$dir/out" 2> "$work/err")
        status=$?
        message="$program: не вдалося записати вивід (No space left on device)"
      fi
      [ "$status" = 1 ] || fail "$program: status $status, expected 1"
      grep -qF -- "$message" "$work/err" || { fail "$program: standard error lacks \"$message\":"; cat "$work/err"; }
      check_folder "$dir" "$program" no
    done
    ;;
  *) echo "no case $case_name"; exit 2 ;;
esac
exit $failed
