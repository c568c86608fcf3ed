#!/usr/bin/env bash
# The test stack writer itself: a field line longer than a paragraph holds, or one with a
# NUL, is written as the engine makes it when a script puts it into a field, so that the
# engine opens the stack with every character and the same text; a name, label or menu text
# too long for its length field is cut as the engine's own save cuts it; a bad option or
# value, a place or size past the 16 bits of its field among them, is refused with status
# 2, naming the option, and writes nothing; its usage, printed without arguments, names
# every option its parser takes, and --help prints it and writes nothing.
# Usage: mkstack.sh path/to/hx path/to/hxmkstack
set -u
hx=$1
mkstack=$2
case $mkstack in /*) ;; *) mkstack=$PWD/$mkstack ;; esac
case $hx in /*) ;; *) hx=$PWD/$hx ;; esac
source=$(cd "$(dirname "$0")/../stackbuilder" && pwd)/hxmkstack.cpp
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
export LSAN_OPTIONS=${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0

failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

# Every field but the last, "Put", against the same text put into "Put" by script: its
# length, its number of lines and whether the two are the same.
cat >long.hxs <<'SCRIPT'
on startUp
  set the caseSensitive to true
  repeat with i = 1 to the number of fields - 1
    put url ("file:" & the short name of field i & ".txt") into s
    put s into field "Put"
    put the short name of field i && length(field i) && the number of lines of field i \
        && (field i = field "Put")
  end repeat
end startUp
SCRIPT

# chars N: N characters of a run whose period (61) shares nothing with a paragraph's size,
# so a line cut at another place reads differently.
chars() {
  yes 'abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXY' | tr -d '\n' | head -c "$1"
}

# A paragraph holds 65502 characters; the engine goes on with a longer line in the next
# paragraph, which reads as a line of its own. Each length as a field's only line and
# among others, after an empty one.
for n in 65502 65533 65534 65535 65536 70000 131004 200000; do
  chars "$n" >line.txt
  { printf 'first\n\n'; chars "$n"; printf '\nlast'; } >among.txt
  if ! "$mkstack" long.hx --name Long --script long.hxs --card One --field line \
       --field-text line.txt --field among --field-text among.txt --field Put 2>err.txt; then
    fail "$n: the writer refused the line: $(cat err.txt)"
    continue
  fi
  timeout 60 "$hx" -u long.hx >out.txt 2>err.txt </dev/null
  code=$?
  pieces=$(( (n + 65501) / 65502 ))
  expected=$(printf '%s\n' "line $((n + pieces - 1)) $pieces true" \
                           "among $((n + pieces - 1 + 12)) $((pieces + 3)) true")
  [ "$code" -eq 0 ] || fail "$n: exit status $code"
  [ -s err.txt ] && fail "$n: standard error: $(head -c 300 err.txt)"
  [ "$(cat out.txt)" = "$expected" ] || fail "$n: read [$(cat out.txt)], expected [$expected]"
done

# A NUL in a field's line is a space, as put stores it; the rest of the line stays.
printf 'first\nab\0cd\nlast' >nul.txt
if "$mkstack" long.hx --name Long --script long.hxs --card One --field nul --field-text nul.txt \
     --field Put 2>err.txt; then
  out=$(timeout 60 "$hx" -u long.hx 2>&1 </dev/null)
  [ "$out" = "nul 16 3 true" ] || fail "a NUL: read [$out], expected [nul 16 3 true]"
else
  fail "a NUL: the writer refused the line: $(cat err.txt)"
fi

# A stack's name, a button's name, label and menu text of N bytes against the same text
# that the engine saves itself and reads back: the same, cut at 65535 bytes.
cat >cut.hxs <<'SCRIPT'
on startUp
  set the caseSensitive to true
  put url "file:text.txt" into s
  put the short name of this stack & return & the short name of button 1 & return \
      & the label of button 1 & return & the text of button 1 into mine
  put length(the short name of this stack) && length(the short name of button 1) \
      && length(the label of button 1) && length(the text of button 1) into lengths
  create stack "Saved"
  set the defaultStack to "Saved"
  create button "B"
  set the name of button "B" to s
  set the label of button 1 to s
  set the text of button 1 to s
  set the name of stack "Saved" to s
  save this stack as "saved.hx"
  delete this stack
  go stack "saved.hx"
  put the short name of this stack & return & the short name of button 1 & return \
      & the label of button 1 & return & the text of button 1 into saved
  put lengths && (mine = saved)
  quit
end startUp
SCRIPT
for n in 65534 65535 65536 100000; do
  chars "$n" >text.txt
  rm -f saved.hx
  if ! "$mkstack" cut.hx --name "$(cat text.txt)" --script cut.hxs --card One \
       --button "$(cat text.txt)" --button-label "$(cat text.txt)" --button-text text.txt \
       2>err.txt; then
    fail "$n bytes: the writer refused: $(cat err.txt)"
    continue
  fi
  out=$(timeout 60 "$hx" -u cut.hx 2>&1 </dev/null)
  m=$((n < 65535 ? n : 65535))
  [ "$out" = "$m $m $m $m true" ] || fail "$n bytes: read [$(head -c 300 <<<"$out")], expected [$m $m $m $m true]"
done

# An image given its id keeps it; the next one gets one the writer hands out, as does the
# same id in another stack of the file.
cat >ids.hxs <<'SCRIPT'
on startUp
  put the id of image "I" && (the id of image "J" > 1001) && the id of image "K" of stack "Sub"
end startUp
SCRIPT
if "$mkstack" ids.hx --name Ids --script ids.hxs --card A --image I --image-id 9 --image J \
     --substack Sub --card S --image K --image-id 9 2>err.txt; then
  out=$(timeout 60 "$hx" -u ids.hx 2>&1 </dev/null)
  [ "$out" = "9 true 9" ] || fail "--image-id: read [$out], expected [9 true 9]"
else
  fail "--image-id: the writer refused: $(cat err.txt)"
fi

# Bad options and values, each with what its message names: status 2 and no file. An
# output name that starts with - is an option.
refused() {
  local named=$1
  shift
  rm -rf bad && mkdir bad
  (cd bad && "$mkstack" "$@" >../out.txt 2>../err.txt)
  code=$?
  local what="$*"
  what=${what:0:120}
  [ "$code" -eq 2 ] || fail "$what: exit status $code"
  grep -q -F -e "$named" err.txt || fail "$what: the message names no $named: $(cat err.txt)"
  [ -z "$(ls -A bad)" ] || fail "$what: wrote $(ls -A bad)"
}
while IFS='|' read -r named args; do
  # shellcheck disable=SC2086
  refused "$named" $args
done <<'CASES'
--field-flags|s.hx --card A --field F --field-flags zz
--field-flags|s.hx --card A --field F --field-flags 0xFFFFFFFFFF
--field-flags|s.hx --card A --field F --field-flags 4000000
--field-unset|s.hx --card A --field F --field-unset -1
--field-rect|s.hx --card A --field F --field-rect 0,0,100,24x
--button-menu|s.hx --card A --button B --button-menu abc
--button-menu|s.hx --card A --button B --button-menu 256
--button-flags|s.hx --card A --button B --button-flags 200000
--button-family|s.hx --card A --button B --button-family 16
--button-hilite|s.hx --card A --button B --button-hilite Nowhere:1
--button-accel|s.hx --card A --button B --button-accel 65536,0
--button-rect|s.hx --card A --button B --button-rect 0,0,100,24,5
--image-flags|s.hx --card A --image I --image-flags 20000
--image-id|s.hx --card A --image I --image-id 0
--image-id|s.hx --card A --image I --image-id 1002
--image-id|s.hx --card A --image I --image-id 9 --card B --image J --image-id 9
--player-times|s.hx --card A --player P --player-times 1,5000000000
--player-rate|s.hx --card A --player P --player-rate 2147483648
--size|s.hx --size 40000,100 --card A
unknown option -x|-x --card A
--background B|s.hx --card A --background B --button L --button-rect -32768,0,10,10 --button R --button-rect 32767,0,10,10
--background B|s.hx --card A --background B --field L --field-rect -32768,0,10,10
--background B|s.hx --card A --background B --image I --image-rect 0,-32766,10,10
CASES

# Controls placed one below the other, 44 pixels apart from 8 down: the 745th is the last
# whose top fits 16 bits, counted over the backgrounds and the cards.
placed=()
for i in $(seq 1 744); do placed+=(--field "F$i"); done
printf 'on startUp\n  put the number of controls && the topLeft of button "Last"\nend startUp\n' >many.hxs
rm -f many.hx
"$mkstack" many.hx --script many.hxs --card A "${placed[@]}" --button Last 2>err.txt \
  || fail "745 controls: refused: $(cat err.txt)"
out=$(timeout 60 "$hx" -u many.hx 2>&1 </dev/null)
[ "$out" = "745 8,32744" ] || fail "745 controls: read [$out], expected [745 8,32744]"
refused "--field F746" s.hx --card A "${placed[@]}" --button F745 --field F746 --field F747
refused "--button B" s.hx --background G "${placed[@]}" --card A --field F745 --button B
refused "--image I" s.hx --card A "${placed[@]}" --player P --image I

# --help and -h, in place of the output or among the options, print the usage on standard
# output and write nothing.
for args in "--help" "-h" "s.hx --card A --help" "s.hx --card A -h"; do
  rm -rf help && mkdir help
  # shellcheck disable=SC2086
  (cd help && "$mkstack" $args >../out.txt 2>../err.txt)
  code=$?
  [ "$code" -eq 0 ] || fail "$args: exit status $code"
  grep -q -- "--field-flags" out.txt || fail "$args: no usage on standard output"
  [ -s err.txt ] && fail "$args: standard error: $(cat err.txt)"
  [ -z "$(ls -A help)" ] || fail "$args: wrote $(ls -A help)"
done

# Without arguments the writer prints its usage and fails; the usage names every option
# that its parser compares an argument with.
"$mkstack" >out.txt 2>usage.txt
code=$?
[ "$code" -ne 0 ] || fail "the usage exited 0"
[ -s out.txt ] && fail "the usage went to standard output"
options=$(grep -o '== "--[a-z-]*"' "$source" | grep -o -- '--[a-z-]*' | sort -u)
[ -n "$options" ] || fail "no options found in $source"
for option in $options; do
  grep -q -E -- "(^|[^a-z-])$option([^a-z-]|\$)" usage.txt || fail "the usage leaves out $option"
done

echo "$((failures == 0 ? 1 : 0)) passed, $failures failed"
[ "$failures" -eq 0 ]
