#!/usr/bin/env bash
# Typing into a field in a real window on an X server (Xvfb, started here): 40 characters
# typed quickly by xdotool are all in the field within 100 ms of the last key; accented
# letters, the euro sign, curly quotes and a dash go in as their Mac Roman bytes, a
# character Mac Roman lacks inserts nothing, and keyDown sees the byte.
# Control is the command key: held, `the commandKey` and `the ctrlKey` are down and
# `the controlKey` is up.
set -u
hx=$1
mkstack=$2
# shellcheck source=tests/shell/lib/xserver.sh
. "$(dirname "$0")/lib/xserver.sh"
needtools Xvfb xdotool iconv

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

startxserver
openwindow "$dir/type.hx"
xdotool mousemove 100 55 click 1
for _ in $(seq 100); do [ -s "$dir/mark.focus" ] && break; sleep 0.1; done
[ -s "$dir/mark.focus" ] || { echo "the click did not reach the field"; cat "$dir/hx.log"; exit 1; }

# xdotool types a character its keymap lacks on a spare key that it takes back at once: one
# of those typed among others quickly can be gone before any program reads it. They come
# below, one at a time.
typed='The quick brown fox, 12 lazy dogs; OK?!'
typed="$typed."
[ "${#typed}" -eq 40 ] || { echo "the text is not 40 characters"; exit 1; }
# The engine as built for use has 100 ms; one built with the sanitizers runs several times
# slower and has half a second.
bound=0.1
ldd "$hx" 2>/dev/null | grep -q 'libasan\|libubsan' && bound=0.5
xdotool type --delay 10 "$typed"
sleep "$bound"
printf '%s' "$typed" >"$dir/expected"
cmp -s "$dir/expected" "$dir/mark.text" || {
  echo "the field $bound s after the last key: $(cat "$dir/mark.text" 2>/dev/null)"
  sleep 2; echo "and 2 s later: $(cat "$dir/mark.text" 2>/dev/null)"; cat "$dir/hx.log"; exit 1; }

# One at a time, each once the engine waits again: xdotool types these on a spare key that
# it takes back at once, and a program that reads the two together has no character: é, the euro sign, ü, an en dash, a Polish ł (none in Mac Roman), left and right
# double quotes, ñ, the division sign.
xdotool key F7
sleep 0.2
keys="eacute EuroSign udiaeresis endash lstroke leftdoublequotemark rightdoublequotemark ntilde division"
# xdotool's remapping can lose a key on a busy machine before the window system sees it:
# a key whose character did not arrive is pressed again, up to three times.
for k in $keys; do
  before=$(stat -c %s "$dir/mark.text")
  for _ in 1 2 3; do
    xdotool keydown "$k"
    if [ "$k" != lstroke ]; then
      for _ in $(seq 300); do [ "$(stat -c %s "$dir/mark.text")" -gt "$before" ] && break; sleep 0.01; done
    else
      sleep 0.3
    fi
    xdotool keyup "$k"
    # The window shows the character before the next key.
    sleep 0.5
    { [ "$k" = lstroke ] || [ "$(stat -c %s "$dir/mark.text")" -gt "$before" ]; } && break
  done
done
xdotool key F6
for _ in $(seq 100); do [ -s "$dir/mark" ] && break; sleep 0.1; done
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
for _ in $(seq 100); do [ -s "$dir/mark" ] && break; sleep 0.1; done
xdotool keyup ctrl
[ "$(cat "$dir/mark" 2>/dev/null)" = "down down up up" ] || {
  echo "modifiers with control held: $(cat "$dir/mark" 2>/dev/null)"; exit 1; }
echo "typing test passed"
