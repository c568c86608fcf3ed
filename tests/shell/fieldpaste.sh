#!/usr/bin/env bash
# Pasting another program's text into a field in a real window on an X server (Xvfb,
# started here; the text put on the clipboard by xclip): a paste is one step to undo, so
# Control-Z after it takes the pasted text out and puts back what it replaced, and leaves
# the typing or the deletion before it as it was; the menu item that runs undo does the
# same. The caret shows only after the pasted text, none stays where it was (read back
# from the X server), a selection over lines that a click on the card left in its field
# without the focus is what a paste replaces, and after 80 lines pasted at the end the
# scrollbar's thumb is at the bottom with the view.
set -u
hx=$1
mkstack=$2
# shellcheck source=tests/shell/lib/xserver.sh
. "$(dirname "$0")/lib/xserver.sh"
needtools Xvfb xdotool xclip xwd xwdtopnm
py=/usr/bin/python3
"$py" -c "import PIL" 2>/dev/null || { echo "missing Python's PIL (scripts/install-deps.sh --test installs it)"; exit 1; }

# The caret does not blink here: shown when the paste comes, it is drawn where it was.
cat > "$dir/paste.hxs" <<'SCRIPT'
on openStack
  set the blinkRate to 60000
  set the vScrollbar of field "Tall" to true
  send "ready" to me in 1 tick
end openStack
on ready
  put "ready" into URL ("file:" & $HXMARK & ".ready")
end ready
on functionKey n
  switch n
  case 5
    put "[" & field "Notes" & "]" && the selectedChunk into URL ("file:" & $HXMARK)
    break
  case 6
    put the number of lines of field "Tall" && (the vScroll of field "Tall" > 0) \
        into URL ("file:" & $HXMARK)
    break
  case 7
    put "P" into field "Notes"
    put "P" into URL ("file:" & $HXMARK)
    break
  case 8
    put "hello world" into field "Notes"
    put "hello world" into URL ("file:" & $HXMARK)
    break
  case 9
    put "alpha one" & return & "beta two" into field "Notes"
    put "two lines" into URL ("file:" & $HXMARK)
    break
  end switch
end functionKey
on menuPick choice
  if choice is "Undo" then undo
end menuPick
SCRIPT
printf 'Undo\n' >"$dir/edit.txt"
printf 'About\n' >"$dir/help.txt"
printf 'hello\n' >"$dir/notes.txt"
printf 'top\n' >"$dir/tall.txt"
# The stack's menu bar is the screen's: its Edit menu's title at 90,10, the item Undo at
# 90,30. The window at 0,43 shows the card from row 24 down, below the menu-bar group:
# field "Notes" at 20,83 on the screen, its line's middle at y 97; field "Tall" at 20,143,
# its scrollbar at x 203 to 219.
"$mkstack" "$dir/paste.hx" --name Paste --script "$dir/paste.hxs" --menubar Bar --card One \
  --field Notes --field-rect 20,64,200,40 --field-text "$dir/notes.txt" \
  --field Tall --field-rect 20,124,200,100 --field-text "$dir/tall.txt" \
  --background Bar --button Edit --button-rect 0,0,60,20 --button-text "$dir/edit.txt" \
  --button Help --button-rect 60,0,60,20 --button-text "$dir/help.txt" || exit 1

# What a function key makes the stack write.
ask() {
  rm -f "$dir/mark"
  xdotool key "$1"
  await 60 test -s "$dir/mark"
  cat "$dir/mark" 2>/dev/null
}
expect() {
  local got
  got=$(ask F5)
  [ "$got" = "$2" ] || { echo "$1: $got, expected $2"; cat "$dir/hx.log"; exit 1; }
}
# Another program's text on the clipboard: xclip keeps it there until the next one.
give() {
  printf "%s" "$1" >"$dir/given.txt"
  xclip -selection clipboard "$dir/given.txt" 2>/dev/null || exit 1
  clipholds "$dir/given.txt"
}
# The x of every column of field "Notes" that holds a caret: a dark line taller than any
# character's.
carets() {
  xwd -root -silent | xwdtopnm 2>/dev/null >"$dir/shot.ppm" || exit 1
  "$py" - "$dir/shot.ppm" <<'PY'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert('RGB')
found = []
for x in range(24, 216):
    best = run = 0
    for y in range(86, 121):
        r, g, b = im.getpixel((x, y))
        run = run + 1 if r + g + b < 200 else 0
        best = max(best, run)
    if best >= 15:
        found.append(str(x))
print(' '.join(found))
PY
}
# Reads the carets until test $1 passes on them, since a loaded machine may draw late, and
# prints them.
caretsuntil() {
  local got end=$((SECONDS + 60))
  while :; do
    got=$(carets)
    "$1" "$got" && break
    [ "$SECONDS" -le "$end" ] || { echo "$got"; return 1; }
    sleep 0.2
  done
  echo "$got"
}
onecaret() { [ -n "$1" ] && [ "${1// /}" = "$1" ]; }
pastright() { onecaret "$1" && [ "$1" -gt "$before" ]; }

startxserver
openwindow "$dir/paste.hx"

# Typed, then pasted: undo takes the paste out and keeps the typing. The caret was after
# the typing and is after the paste, drawn there only.
xdotool mousemove 150 97 click 1
sleep 0.2
xdotool type --delay 50 " abc"
expect "typed" "[hello abc] char 10 to 9 of field 1"
before=$(caretsuntil onecaret) || { echo "the caret before the paste: at $before"; exit 1; }
give XYZ
xdotool key ctrl+v
expect "pasted after typing" "[hello abcXYZ] char 13 to 12 of field 1"
after=$(caretsuntil pastright) || { echo "carets after the paste at $after (before it at $before)"; exit 1; }
xdotool key ctrl+z
expect "undone after typing" "[hello abc] char 10 to 9 of field 1"

# Emptied with backspace, then pasted: undo takes the paste out and nothing comes back.
ask F7 >/dev/null
xdotool mousemove 150 97 click 1
sleep 0.2
xdotool key BackSpace
expect "emptied" "[] char 1 to 0 of field 1"
give ZZZ
xdotool key ctrl+v
expect "pasted in the emptied field" "[ZZZ] char 4 to 3 of field 1"
xdotool key ctrl+z
expect "undone in the emptied field" "[] char 1 to 0 of field 1"

# Over a word selected with a double click after the other program's text went on the
# clipboard: the selection leaves the clipboard as it was, and undo puts the word back,
# selected.
ask F8 >/dev/null
give XYZ
xdotool mousemove 70 97 click --repeat 2 --delay 80 1
sleep 0.3
expect "the word selected" "[hello world] char 7 to 11 of field 1"
xdotool key ctrl+v
expect "pasted over the word" "[hello XYZ] char 10 to 9 of field 1"
xdotool key ctrl+z
expect "undone over the word" "[hello world] char 7 to 11 of field 1"

# Typed, pasted and undone through the menu item.
xdotool mousemove 150 97 click 1
sleep 0.2
xdotool type --delay 50 " a"
expect "typed again" "[hello world a] char 14 to 13 of field 1"
give Q
xdotool key ctrl+v
expect "pasted again" "[hello world aQ] char 15 to 14 of field 1"
xdotool mousemove 90 10 mousedown 1
sleep 0.3
xdotool mousemove 90 30
sleep 0.3
xdotool mouseup 1
sleep 0.3
expect "undone by the menu" "[hello world a] char 14 to 13 of field 1"

# Dragged over across the lines of field "Notes" and copied, another program's text put
# on the clipboard, a click on the card below the field: the field keeps its selection
# without the focus, and the paste replaces it there.
ask F9 >/dev/null
xdotool mousemove 40 97 mousedown 1
sleep 0.2
xdotool mousemove 50 104
sleep 0.2
xdotool mousemove 60 111
sleep 0.2
xdotool mouseup 1
sleep 0.3
xdotool key ctrl+c
printf 'pha one\nbeta ' >"$dir/dragged.txt"
clipholds "$dir/dragged.txt"
give OUT
xdotool mousemove 150 133 click 1
sleep 0.3
xdotool key ctrl+v
expect "pasted over the selection the card's click left" "[alOUTtwo] "

# 80 lines pasted at the end of field "Tall": the view shows the last lines, and the
# thumb is in the lower half of the scrollbar.
xdotool mousemove 150 157 click 1
sleep 0.2
give "$(seq -f 'line %g' 1 80)"
xdotool key ctrl+v
got=$(ask F6)
[ "$got" = "80 true" ] || { echo "the tall field: $got"; exit 1; }
# The rows of the thumb, read until it is in the lower half: the screen may show late.
thumb() {
  xwd -root -silent | xwdtopnm 2>/dev/null >"$dir/shot.ppm" || exit 1
  "$py" - "$dir/shot.ppm" <<'PY'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert('RGB')
# The thumb's colours are light or mid blue; the arrows' are dark.
rows = [y for y in range(143, 243)
        if (lambda p: p[0] >= 40 and p[2] - p[0] >= 50)(im.getpixel((210, y)))]
print('%d %d' % (min(rows), max(rows)) if rows else 'none')
PY
}
low() { rows=$(thumb) && [ "$rows" != none ] && [ $(( (${rows% *} + ${rows#* }) / 2 )) -gt 193 ]; }
await 60 low || { echo "the thumb after the paste: rows $rows"; exit 1; }
echo "field paste window test passed"
