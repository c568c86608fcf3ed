#!/usr/bin/env bash
# The X primary selection in a real window (Xvfb, started here; other programs' side by
# xclip): text selected in a field with the mouse is offered as the primary selection, as
# UTF-8 and as Latin-1 STRING, and the clipboard keeps what it held; a middle click in an
# unlocked field pastes the primary selection at the click, the engine's own or another
# program's, also after a plain click in the field; a click that leaves no selection gives
# up the engine's primary selection but never another program's; a middle click in a
# locked field pastes nothing and reaches its script as button 2.
set -u
hx=$1
mkstack=$2
# shellcheck source=tests/shell/lib/xserver.sh
. "$(dirname "$0")/lib/xserver.sh"
needtools Xvfb xdotool xclip

cat > "$dir/primary.hxs" <<'SCRIPT'
on openStack
  set the lockText of field "Locked" to true
  send "ready" to me in 1 tick
end openStack
on ready
  put "ready" into URL ("file:" & $HXMARK & ".ready")
end ready
on mouseUp b
  if the short name of the target is "Locked" then put "up" && b into URL ("file:" & $HXMARK & ".locked")
end mouseUp
on functionKey n
  if n is 5 then
    put "[" & field "Notes" & "][" & field "Other" & "][" & field "Locked" & "]" into URL ("binfile:" & $HXMARK)
  end if
end functionKey
SCRIPT
# "caf\x8E" is café in Mac Roman.
printf 'hello caf\x8e\n' >"$dir/notes.txt"
: >"$dir/empty.txt"
printf 'locked\n' >"$dir/locked.txt"
# The card shows at 0,22 of the screen: "Notes" from y 42 to 72, "Other" from 92 to 122,
# "Locked" from 142 to 172, each from x 20 to 420.
"$mkstack" "$dir/primary.hx" --name Primary --size 640,300 --script "$dir/primary.hxs" \
  --card One --field Notes --field-rect 20,20,400,30 --field-text "$dir/notes.txt" \
  --field Other --field-rect 20,70,400,30 --field-text "$dir/empty.txt" \
  --field Locked --field-rect 20,120,400,30 --field-text "$dir/locked.txt" || exit 1

fields() {
  rm -f "$dir/mark"
  xdotool key F5
  await 60 test -s "$dir/mark"
  iconv -f MACINTOSH -t UTF-8 "$dir/mark" 2>/dev/null
}
expect() {
  local got
  got=$(fields)
  [ "$got" = "$2" ] || { echo "$1: $got, expected $2"; cat "$dir/hx.log"; exit 1; }
}
# The primary selection as another program reads it, once it is $2 (target $3).
primaryreads() { got=$(timeout 5 xclip -o -selection primary -target "$2" 2>/dev/null) && [ "$got" = "$1" ]; }
primaryis() {
  local got=""
  await 60 primaryreads "$2" "$3" && return 0
  echo "$1: the primary selection is \"$got\", expected \"$2\""
  exit 1
}
# Another program holds the primary selection (xclip, which stays in the background).
other() {
  printf '%s' "$1" | timeout 30 xclip -i -selection primary 2>/dev/null || exit 1
  primaryis "$1 put there" "$1" UTF8_STRING
}

startxserver
printf 'ON THE CLIPBOARD' | timeout 30 xclip -i -selection clipboard 2>/dev/null || exit 1
openwindow "$dir/primary.hx"

# Dragged across the whole line of "Notes": its text is the primary selection.
xdotool mousemove 22 57 mousedown 1
sleep 0.2
xdotool mousemove 200 57
sleep 0.2
xdotool mousemove 415 57 mouseup 1
primaryis "the dragged selection" "hello café" UTF8_STRING
[ "$(timeout 5 xclip -o -selection primary -target STRING | iconv -f LATIN1 -t UTF-8)" = "hello café" ] \
  || { echo "the selection as STRING: $(timeout 5 xclip -o -selection primary -target STRING | od -c)"; exit 1; }
[ "$(timeout 5 xclip -o -selection clipboard)" = "ON THE CLIPBOARD" ] \
  || { echo "selecting changed the clipboard: $(timeout 5 xclip -o -selection clipboard)"; exit 1; }

# The engine's own primary selection, pasted into the empty field by a middle click.
xdotool mousemove 200 107 click 2
expect "the engine's selection pasted" "[hello café][hello café][locked]"

# Another program's text, pasted at the end of "Other" by a middle click after a plain
# click there, which leaves no selection: that click keeps the other program's selection.
other "OTHER"
xdotool mousemove 415 107 click 1
expect "after a plain click" "[hello café][hello café][locked]"
primaryis "after a plain click" "OTHER" UTF8_STRING
xdotool mousemove 415 107 click 2
expect "another program's text pasted" "[hello café][hello caféOTHER][locked]"

# A middle click in the locked field pastes nothing: its script hears button 2.
rm -f "$dir/mark.locked"
xdotool mousemove 200 157 click 2
await 60 test -s "$dir/mark.locked"
[ "$(cat "$dir/mark.locked" 2>/dev/null)" = "up 2" ] || { echo "the locked field heard: $(cat "$dir/mark.locked" 2>/dev/null)"; exit 1; }
expect "a middle click in the locked field" "[hello café][hello caféOTHER][locked]"

# A word selected with a double click is offered too; a plain click that leaves no
# selection gives it up, so no program holds the primary selection then.
xdotool mousemove 30 57 click --repeat 2 --delay 80 1
primaryis "the word selected" "hello" UTF8_STRING
xdotool mousemove 415 57 click 1
expect "after a plain click in the word's field" "[hello café][hello caféOTHER][locked]"
noprimary() { ! timeout 5 xclip -o -selection primary >/dev/null 2>&1; }
await 60 noprimary
if got=$(timeout 5 xclip -o -selection primary 2>/dev/null); then
  echo "the primary selection after a plain click: $got"
  exit 1
fi
echo "primary selection window test passed"
