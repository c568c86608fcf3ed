#!/usr/bin/env bash
# A field far taller than a 16-bit coordinate reaches, in a real window on an X server
# (Xvfb, started here): 20,000 lines of four letters "m", the last of ten. Control+End puts
# the insertion point at the end of the text, and the caret shows there, after the last
# line's ten letters at the bottom of the view (read back from the X server with PIL);
# Control+Home puts it back at the start, drawn before the first line's letters at the top.
# With the view scrolled far down from the insertion point, a click lands on the line under
# the mouse and Down moves from where the insertion point is; the scrollbar's thumb dragged
# past its bottom scrolls to the end.
set -u
hx=$1
mkstack=$2
# shellcheck source=tests/shell/lib/xserver.sh
. "$(dirname "$0")/lib/xserver.sh"
needtools Xvfb xdotool xwd xwdtopnm
py=/usr/bin/python3
"$py" -c "import PIL" 2>/dev/null || { echo "missing Python's PIL (scripts/install-deps.sh --test installs it)"; exit 1; }

cat > "$dir/tall.hxs" <<'SCRIPT'
on openStack
  set the blinkRate to 60000
  repeat 19999
    put "mmmm" & return after t
  end repeat
  put "mmmmmmmmmm" after t
  put t into field "Tall"
  select before text of field "Tall"
  send "ready" to me in 1 tick
end openStack
on ready
  put the rect of this stack && the rect of field "Tall" into URL ("file:" & $HXMARK & ".ready")
end ready
on functionKey n
  switch n
  case 5
    put the selectedLine && the selectedChunk into URL ("file:" & $HXMARK)
    break
  case 6
    set the vScroll of field "Tall" to the formattedTop of line 15001 of field "Tall" \
        - the formattedTop of line 1 of field "Tall"
    put the vScroll of field "Tall" into URL ("file:" & $HXMARK)
    break
  case 7
    -- whether the field is scrolled as far as it goes
    put the vScroll of field "Tall" into v
    set the vScroll of field "Tall" to 100000000
    put (v > 0) && (the vScroll of field "Tall" is v) into URL ("file:" & $HXMARK)
    break
  end switch
end functionKey
SCRIPT
"$mkstack" "$dir/tall.hx" --name Tall --script "$dir/tall.hxs" --card One \
  --field Tall --field-rect 20,20,200,100 --field-flags 810000 || exit 1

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
# Where the caret shows in the field's view: the column of the dark run taller than any
# letter's, and its rows, then the x of the letters' ink left and right of it.
caret() {
  xwd -root -silent | xwdtopnm 2>/dev/null >"$dir/shot.ppm" || exit 1
  "$py" - "$dir/shot.ppm" $view <<'PY'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert('RGB')
left, top, right, bottom = (int(v) for v in sys.argv[2:6])
dark = lambda x, y: sum(im.getpixel((x, y))) < 300
found = []
for x in range(left, right):
    best = run = end = 0
    for y in range(top, bottom):
        run = run + 1 if dark(x, y) else 0
        if run > best:
            best, end = run, y
    if best >= 14:
        found.append((x, end - best + 1, end))
if len(found) != 1:
    print('carets %d' % len(found))
    sys.exit()
x, y0, y1 = found[0]
ink = [c for c in range(left, right) if c != x and any(dark(c, y) for y in range(y0, y1 + 1))]
print(x - left, y0 - top, bottom - y1, len([c for c in ink if c < x]), len([c for c in ink if c > x]))
PY
}
# Reads the caret until test $1 passes on it, since a loaded machine may draw late.
caretuntil() {
  local got end=$((SECONDS + 60))
  while :; do
    got=$(caret)
    "$1" $got && break
    [ "$SECONDS" -le "$end" ] || { echo "$got"; return 1; }
    sleep 0.2
  done
  echo "$got"
}
# After ten letters at the bottom of the view: ink only before it, and more than four
# letters' worth; at the start on the top line, ink only after it.
atend() { [ "$#" -eq 5 ] && [ "$3" -lt 12 ] && [ "$4" -gt 40 ] && [ "$5" -eq 0 ]; }
atstart() { [ "$#" -eq 5 ] && [ "$1" -lt 8 ] && [ "$2" -lt 12 ] && [ "$4" -eq 0 ] && [ "$5" -gt 0 ]; }

startxserver
openwindow "$dir/tall.hx"
read -r stack field <"$dir/mark.ready"
IFS=, read -r sl st _ _ <<<"$stack"
IFS=, read -r fl ft fr fb <<<"$field"
# Inside the field's focus border and left of its scrollbar.
view="$((sl + fl + 4)) $((st + ft + 4)) $((sl + fr - 22)) $((st + fb - 4))"

xdotool mousemove $((sl + fl + 60)) $((st + ft + 20)) click 1
sleep 0.3
xdotool key ctrl+Home
expect "control+Home" "line 1 of field 1 char 1 to 0 of field 1"
xdotool key ctrl+End
expect "control+End" "line 20000 of field 1 char 100006 to 100005 of field 1"
got=$(caretuntil atend) || { echo "the caret after control+End: $got"; exit 1; }
xdotool key ctrl+Home
expect "control+Home again" "line 1 of field 1 char 1 to 0 of field 1"
got=$(caretuntil atstart) || { echo "the caret after control+Home: $got"; exit 1; }

# Scrolled to line 15,001 at the top of the view, far from the insertion point on line 1:
# Down goes to line 2, and a click past the end of the view's second line lands at the end
# of line 15,002.
ask F6 >/dev/null
xdotool key Down
expect "Down" "line 2 of field 1 char 6 to 5 of field 1"
ask F6 >/dev/null
xdotool mousemove $((sl + fl + 150)) $((st + ft + 4 + 18 + 9)) click 1
sleep 0.3
expect "a click" "line 15002 of field 1 char 75010 to 75009 of field 1"

# The thumb from the top of the track to past its bottom, a while after the click.
xdotool key ctrl+Home
sleep 0.6
xdotool mousemove $((sl + fr - 8)) $((st + ft + 22)) mousedown 1
sleep 0.3
xdotool mousemove $((sl + fr - 8)) $((st + ft + 60))
sleep 0.3
xdotool mousemove $((sl + fr - 8)) $((st + fb + 40))
sleep 0.3
xdotool mouseup 1
sleep 0.3
got=$(ask F7)
[ "$got" = "true true" ] || { echo "the thumb dragged past the bottom: at the end $got"; exit 1; }
echo "tall field test passed"
