#!/usr/bin/env bash
# The handles of selected objects, headless through an event script and read back with PIL:
# squares of 8 pixels at the corners and the middles of each side, filled in the selection
# handle colour, and for an object with lockLoc only one pixel in four of them, rows of 1000
# and of 0010 in turn, the object showing through the rest. Setting the selectionHandleColor
# shows the new colour on the handles at once. An image whose file cannot be read shows
# half grey: its back colour and white in a checkerboard, whatever lies under it.
set -u
hx=$1
py=/usr/bin/python3
$py -c 'import PIL' 2>/dev/null || { echo "FAILED: PIL is missing (scripts/install-deps.sh --test)"; exit 1; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

cat >"$dir/handles.hxs" <<'SCRIPT'
on startUp
  toplevel "script"
  set the rect of this stack to 100,100,600,500
  set the backColor of this card to "0,255,255"
  create button "Free"
  set the rect of button "Free" to 40,40,140,80
  create button "Locked"
  set the rect of button "Locked" to 240,40,340,80
  set the lockLoc of button "Locked" to true
  create image "Gone"
  set the filename of image "Gone" to "no such file.png"
  set the rect of image "Gone" to 40,150,140,210
  select button "Free" and button "Locked"
  write the selectionHandleColor & return to stdout
end startUp
on keyDown
  set the selectionHandleColor to "red"
  write the selectionHandleColor & return to stdout
end keyDown
SCRIPT
cat >"$dir/handles.events" <<EVENTS
after 0.5 snap $dir/black.png
after 0.1 key x
after 0.5 snap $dir/red.png
after 0.1 quit
EVENTS
out=$(cd "$dir" && HXEVENTS="$dir/handles.events" timeout 40 "$hx" handles.hxs 2>&1)
[ "$out" = "$(printf '0,0,0\nred')" ] || fail "the script wrote: $out"

# The card's content starts at the stack's rectangle, 100,100 on the screen. The handles of
# a rectangle at its left, middle and right columns and its top, middle and bottom rows.
result=$($py - "$dir" <<'PY'
import sys
from PIL import Image
folder = sys.argv[1]
black = Image.open(folder + "/black.png").convert("RGB")
red = Image.open(folder + "/red.png").convert("RGB")
wrong = []
def handles(l, t, r, b):
    w, h = r - l, b - t
    size = min(8, max(min(w, h) // 3, 3))
    cols = (l, l + (w - size) // 2, r - size)
    rows = (t, t + (h - size) // 2, b - size)
    return [(x, y, size) for y in rows for x in cols if (x, y) != (cols[1], rows[1])]
def pixels(shot, x, y, size):
    return {(x + i, y + j): shot.getpixel((100 + x + i, 100 + y + j))
            for j in range(size) for i in range(size)}
def solid(shot, snap, colour, box):
    for (x, y, size) in handles(*box):
        other = {p for p, c in pixels(shot, x, y, size).items() if c != colour}
        if other:
            wrong.append("%s: the handle at %d,%d has %d pixels not %s" % (snap, x, y, len(other), colour))
# The stippled pixels of a handle are those of one phase of the rows 1000 and 0010 in turn;
# every other pixel shows the object under the handle as in the other snapshot.
phases = set()
def stippled(shot, snap, colour, box, under):
    for (x, y, size) in handles(*box):
        got = pixels(shot, x, y, size)
        lit = {p for p, c in got.items() if c == colour}
        phase = {(px - 2 * (py % 2)) % 4 for (px, py) in lit}
        on = {(px, py) for (px, py) in got if (px - 2 * (py % 2)) % 4 in phase}
        if len(phase) != 1 or lit != on:
            wrong.append("%s: the handle at %d,%d lights %d pixels in phases %s, not one pixel in four"
                         % (snap, x, y, len(lit), sorted(phase)))
            continue
        phases.update(phase)
        changed = [p for p in got if p not in lit and got[p] != under.getpixel((100 + p[0], 100 + p[1]))]
        if changed:
            wrong.append("%s: the handle at %d,%d covers %d pixels between its stipple"
                         % (snap, x, y, len(changed)))
solid(black, "black", (0, 0, 0), (40, 40, 140, 80))
solid(red, "red", (255, 0, 0), (40, 40, 140, 80))
stippled(black, "black", (0, 0, 0), (240, 40, 340, 80), red)
stippled(red, "red", (255, 0, 0), (240, 40, 340, 80), black)
if len(phases) > 1:
    wrong.append("the stipple of the handles is in phases %s" % sorted(phases))
# The image that could not be read: its back colour, the card's, where x + y is one parity,
# white at the other, over its whole rectangle.
area = [(x, y, red.getpixel((100 + x, 100 + y))) for y in range(150, 210) for x in range(40, 140)]
dark = {(x + y) % 2 for (x, y, c) in area if c == (0, 255, 255)}
light = {(x + y) % 2 for (x, y, c) in area if c == (255, 255, 255)}
others = {c for (x, y, c) in area if c not in ((0, 255, 255), (255, 255, 255))}
if others or len(dark) != 1 or len(light) != 1 or dark == light:
    wrong.append("the image without its file shows %s, its back colour at parities %s and white at %s"
                 % (sorted(others)[:3], sorted(dark), sorted(light)))
print("; ".join(wrong) if wrong else "ok")
PY
)
[ "$result" = ok ] || fail "$result"

[ "$failures" -eq 0 ] || exit 1
echo "selection handles test passed"
