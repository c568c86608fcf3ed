#!/usr/bin/env bash
# Typing into a field in a real window on an X server (Xvfb, started here): 40 characters
# typed quickly by xdotool all go in, in order; accented letters, the euro sign, curly
# quotes and a dash go in as their Mac Roman bytes, a character Mac Roman lacks inserts
# nothing, and keyDown sees the byte. How soon keys go in is for the screen's unit tests:
# on a loaded machine a time taken here measures the machine.
# Control is the command key: held, `the commandKey` and `the ctrlKey` are down and
# `the controlKey` is up.
set -u
hx=$1
mkstack=$2
# shellcheck source=tests/shell/lib/xserver.sh
. "$(dirname "$0")/lib/xserver.sh"
needtools Xvfb xdotool xmodmap iconv

# Each key's keyUp comes after its character went in: the field's text is written out then.
cat > "$dir/type.hxs" <<'SCRIPT'
global gKeys
on keyDown k
  put charToNum(k) & ";" after gKeys
  pass keyDown
end keyDown
on keyUp
  put field "Text" into URL ("binfile:" & $HXMARK & ".text")
  pass keyUp
end keyUp
on functionKey n
  if n is 5 then
    put the commandKey && the ctrlKey && the controlKey && the optionKey into URL ("file:" & $HXMARK)
  else if n is 6 then
    put gKeys into URL ("file:" & $HXMARK)
  else
    put empty into gKeys
  end if
end functionKey
on openField
  put "focus" into URL ("file:" & $HXMARK & ".focus")
end openField
on openStack
  send "ready" to me in 1 tick
end openStack
on ready
  put "ready" into URL ("file:" & $HXMARK & ".ready")
end ready
SCRIPT
: >"$dir/empty.txt"
"$mkstack" "$dir/type.hx" --name Typing --script "$dir/type.hxs" --card One \
  --field Text --field-rect 20,20,600,80 --field-text "$dir/empty.txt" || exit 1

# xdotool types a character its keymap lacks on a spare key that it takes back at once, and
# a program that reads the key after that has no character: these get keys of their own.
# é, the euro sign, ü, an en dash, a Polish ł (none in Mac Roman), left and right double
# quotes, ñ, the division sign.
keys="eacute EuroSign udiaeresis endash lstroke leftdoublequotemark rightdoublequotemark ntilde division"
startxserver
# shellcheck disable=SC2086
mapkeys $keys
openwindow "$dir/type.hx"
xdotool mousemove 100 55 click 1
await 60 test -s "$dir/mark.focus" || { echo "the click did not reach the field"; cat "$dir/hx.log"; exit 1; }

typed='The quick brown fox, 12 lazy dogs; OK?!'
typed="$typed."
[ "${#typed}" -eq 40 ] || { echo "the text is not 40 characters"; exit 1; }
xdotool type --delay 10 "$typed"
printf '%s' "$typed" >"$dir/expected"
await 60 cmp -s "$dir/expected" "$dir/mark.text" || {
  echo "the field after the last key: $(cat "$dir/mark.text" 2>/dev/null)"; cat "$dir/hx.log"; exit 1; }

# Each pressed once, quickly, between F7, which empties the keys keyDown saw, and F6, which
# writes them out: the engine takes the keys in order, so its text is all in by then.
# shellcheck disable=SC2086
xdotool key --delay 30 F7 $keys F6
await 60 test -s "$dir/mark" || { echo "F6 did not reach the stack"; cat "$dir/hx.log"; exit 1; }
printf 'é€ü–“”ñ÷' | iconv -f UTF-8 -t MACINTOSH >"$dir/accented" || exit 1
cat "$dir/accented" >>"$dir/expected"
cmp "$dir/expected" "$dir/mark.text" || {
  echo "the accented keys typed:"; od -An -tx1 "$dir/mark.text"; exit 1; }
# keyDown gets each byte.
expected=""
for b in $(od -An -tu1 "$dir/accented"); do expected="$expected$b;"; done
[ "$(cat "$dir/mark")" = "$expected" ] || { echo "keyDown: $(cat "$dir/mark")"; exit 1; }
rm -f "$dir/mark"

xdotool keydown ctrl key F5
await 60 test -s "$dir/mark"
xdotool keyup ctrl
[ "$(cat "$dir/mark" 2>/dev/null)" = "down down up up" ] || {
  echo "modifiers with control held: $(cat "$dir/mark" 2>/dev/null)"; exit 1; }
echo "typing test passed"
