#!/usr/bin/env bash
# Stack files and pictures that another program cuts or rewrites while the engine reads
# them, as cp over a file, a shell's redirection or an editor that writes in place does:
# the engine answers as for a file cut before it was opened (a stack shorter than its
# records is corrupted, a picture that cannot be read error 262), never dies of a signal,
# and the stacks already open keep their unsaved changes. The engine's test hook
# $HXTEST_REWRITE puts the cut file's bytes over the file the engine reads next, after it
# was opened and its size known, before its bytes are read.
# Usage: shrink.sh path/to/hx (hxmkstack is built beside it)
set -u
hx=$1
case $hx in /*) ;; *) hx=$PWD/$hx ;; esac
mkstack=$(dirname "$hx")/hxmkstack

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
unset HXPATH HXNOFILES HXTEST_REWRITE

failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

# A small field's text of several pages, and a big one's of 6 MB, whose file is read into
# huge pages and whose lines are made into paragraphs in bands side by side.
awk 'BEGIN { for (i = 0; i < 600; i++) printf "line %05d of the small field\n", i }' >small.txt
awk 'BEGIN { for (i = 0; i < 90000; i++) printf "line %07d of the big field, made into paragraphs in bands\n", i }' >big.txt
"$mkstack" keep.hx --name Keep --card k1 &&
  "$mkstack" small.hx --name Small --card s1 --field f --field-text small.txt &&
  "$mkstack" big.hx --name Big --card b1 --field f --field-text big.txt || exit 1
{ printf 'P6\n64 64\n255\n'; head -c 12288 /dev/zero | tr '\0' '\252'; } >picture.ppm
small=$(stat -c %s small.hx) big=$(stat -c %s big.hx) picture=$(stat -c %s picture.ppm)

corrupted="stack is corrupted, check for ~ backup file"
# file, bytes left, the answer
cases=(
  "small.hx|0|file is not a stack"
  "small.hx|200|file is not a stack"
  "small.hx|$((small / 2))|$corrupted"
  "small.hx|$((small - 1))|$corrupted"
  "big.hx|300|$corrupted"
  "big.hx|$((big / 2))|$corrupted"
  "big.hx|$((big - 1))|$corrupted"
  "picture.ppm|0|error 262"
  "picture.ppm|$((picture / 2))|error 262"
  "picture.ppm|$((picture - 1))|error 262"
)

# run FILE WHEN: opens FILE (a stack with go, a picture with import paint) after Keep was
# opened and changed, with the cut made before the open or (during) by the hook; prints
# the answer and Keep's label.
run() {
  local file=$1 when=$2 open
  case $file in
    *.hx) open="go stack \"$work/$file\"
  put the result" ;;
    *) open="try
    import paint from file \"$work/$file\"
    put \"imported\" && the width of last image
  catch e
    put \"error\" && item 1 of e
  end try" ;;
  esac
  cat >open.hxs <<SCRIPT
on startUp
  go stack "$work/keep.hx"
  set the label of stack "Keep" to "unsaved"
  $([ "$when" = during ] && echo "put \"$work/cut\" into \$HXTEST_REWRITE")
  $open
  put the label of stack "Keep"
  quit
end startUp
SCRIPT
  timeout 60 "$hx" -u open.hxs 2>err.txt </dev/null
  echo "status $?"
}

for c in "${cases[@]}"; do
  IFS='|' read -r file left answer <<<"$c"
  head -c "$left" "$file" >cut
  cp "$file" whole
  for when in before during; do
    cp whole "$file"
    [ "$when" = before ] && cp cut "$file"
    got=$(run "$file" "$when")
    want=$(printf '%s\nunsaved\nstatus 0' "$answer")
    [ "$got" = "$want" ] || fail "$file cut to $left bytes $when the read: got [$got], expected [$want]"
    [ -s err.txt ] && fail "$file cut to $left bytes $when the read: standard error: $(cat err.txt)"
    cmp -s "$file" cut || fail "$file cut to $left bytes $when the read: the file is not as cut"
  done
  cp whole "$file"
done

# The files whole still open, with every line of their text.
for s in small big; do
  printf 'on startUp\n  go stack "%s"\n  put the result & "|" & (field 1 & return is url "file:%s")\n  quit\nend startUp\n' \
    "$work/$s.hx" "$work/$s.txt" >open.hxs
  got=$(timeout 60 "$hx" -u open.hxs 2>&1 </dev/null)
  [ "$got" = "|true" ] || fail "$s.hx whole: got [$got]"
done

[ "$failures" -eq 0 ] || exit 1
exit 0
