#!/usr/bin/env bash
# A failed export takes away the file it made or cut, and nothing else at its path: a
# device node (written to as a full disk), a named pipe or the link that leads to one stay
# as they were. The devices are the test's own nodes, never the system's.
# Usage: exportfailure.sh path/to/hx
set -u
hx=$1
case $hx in /*) ;; *) hx=$PWD/$hx ;; esac
work=$(mktemp -d)
reader=
trap '[ -n "$reader" ] && kill "$reader" 2>/dev/null; rm -rf "$work"' EXIT
cd "$work" || exit 1
export HOME=$work
failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

# export.hxs PATH FORMAT [MASK]: exports a small image and prints the error's code, or ok.
cat >export.hxs <<'SCRIPT'
on startUp
  create stack "E"
  set the defaultStack to "E"
  create image "Known"
  set the rect of image "Known" to 0,0,16,8
  repeat 16 * 8
    put numToChar(0) & numToChar(200) & numToChar(10) & numToChar(30) after known
  end repeat
  set the imagedata of image "Known" to known
  try
    if $3 is empty then
      do "export image" && quote & "Known" & quote && "to file $1 as" && $2
    else
      do "export image" && quote & "Known" & quote && "to file $1 with mask $3 as" && $2
    end if
    put "ok"
  catch e
    put item 1 of line 1 of e
  end try
  quit
end startUp
SCRIPT

# run NAME EXPECTED PATH FORMAT [MASK]
run() {
  local name=$1 want=$2
  shift 2
  local got
  got=$(timeout 30 "$hx" export.hxs "$@" 2>&1 </dev/null)
  [ "$got" = "$want" ] || fail "$name: got [$got], expected [$want]"
}

# A device that takes no bytes, as the disk does when it is full.
if [ "$(id -u)" -eq 0 ] && mknod full c 1 7 2>/dev/null; then
  ln -s "$work/full" link
  for format in gif jpeg png ppm; do
    run "device $format" 190 full "$format"
    [ -c full ] || fail "device $format: the node is gone"
    run "link $format" 190 link "$format"
    [ -L link ] && [ -c full ] || fail "link $format: the link or its node is gone"
  done
  [ -f full ] && fail "a later export made a regular file at the node's path"
else
  echo "not root: the device cases are skipped"
fi

# A named pipe with a reader: the mask file cannot be made, so the export fails after the
# image's path was opened.
mkfifo pipe
cat pipe >/dev/null &
reader=$!
run "pipe" 189 pipe ppm "missing/m.pbm"
[ -p pipe ] || fail "pipe: the named pipe is gone"
kill "$reader" 2>/dev/null
wait "$reader" 2>/dev/null
reader=

# What the export made or cut is its own to take away.
run "new file" 189 new.ppm ppm "missing/m.pbm"
[ -e new.ppm ] && fail "new file: the file the failed export made stays"
printf 'old bytes' >old.ppm
run "cut file" 189 old.ppm ppm "missing/m.pbm"
[ -e old.ppm ] && fail "cut file: the file the failed export cut stays"
run "good export" ok good.ppm ppm good.pbm
[ -s good.ppm ] && [ -s good.pbm ] || fail "good export: its files are missing"

[ "$failures" -eq 0 ] || exit 1
exit 0
