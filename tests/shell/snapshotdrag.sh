#!/usr/bin/env bash
# A snapshot whose area the user drags out, headless through an event script and read back
# with PIL: while the button is held the screen shows the rectangle from the press to the
# pointer, each edge black blended over what lies there, and only the one to the latest
# position; the image taken after the release is the dragged area as the screen showed it
# before, without the rectangle. The pointer moving before the press is waited through.
set -u
hx=$1
py=/usr/bin/python3
$py -c 'import PIL' 2>/dev/null || { echo "FAILED: PIL is missing (scripts/install-deps.sh --test)"; exit 1; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

cat >"$dir/drag.hxs" <<'SCRIPT'
on startUp
  toplevel "script"
  set the rect of this stack to 100,100,500,400
  set the backColor of this card to "0,200,255"
  -- Red across the rectangles' right and bottom edges.
  create graphic "Block"
  set the style of graphic "Block" to "rectangle"
  set the rect of graphic "Block" to 100,80,180,200
  set the filled of graphic "Block" to true
  set the backgroundColor of graphic "Block" to "255,0,0"
  set the foregroundColor of graphic "Block" to "255,0,0"
end startUp
on keyDown
  import snapshot from rect 0,0,0,0
  write "taken" && the number of images && the width of last image \
      && the height of last image & return to stdout
  export last image to file "dragged.png" as png
  quit
end keyDown
SCRIPT
# A snapshot during the drag comes once the engine has waited a while for its loop to
# rest, which it does not while the drag goes on; the release waits for it.
cat >"$dir/drag.events" <<EVENTS
after 0.5 snap $dir/start.png
after 0.1 key x
after 0.3 move 120 130
after 0.2 down 150 160
after 0.2 move 200 200
after 0.2 move 260 230
after 0.2 snap $dir/first.png
after 0.2 move 300 250
after 0.2 snap $dir/second.png
after 0.2 up 300 250
after 30 quit
EVENTS
out=$(cd "$dir" && HXEVENTS="$dir/drag.events" timeout 90 "$hx" drag.hxs 2>&1)
[ "$out" = "taken 1 150 90" ] || fail "the script wrote: $out"

result=$($py - "$dir" <<'PY'
import sys
from PIL import Image
folder = sys.argv[1]
start = Image.open(folder + "/start.png").convert("RGB")
wrong = []
def frame(l, t, r, b):
    # The pixels of a one-pixel frame lying inside the box l, t, r, b.
    return {(x, y) for x in range(l, r) for y in (t, b - 1)} | \
           {(x, y) for y in range(t, b) for x in (l, r - 1)}
def halved(got, under):
    return all(abs(g - u // 2) <= 1 for g, u in zip(got, under))
def rubber(name, box):
    shot = Image.open(folder + "/" + name + ".png").convert("RGB")
    edge = frame(*box)
    colours = set()
    for (x, y), (a, b) in zip(((x, y) for y in range(shot.height) for x in range(shot.width)),
                              zip(shot.getdata(), start.getdata())):
        if (x, y) in edge:
            colours.add(b)
            if not halved(a, b):
                wrong.append("%s: the edge at %d,%d is %s over %s" % (name, x, y, a, b))
                return
        elif a != b:
            wrong.append("%s: %d,%d is %s, not %s as before" % (name, x, y, a, b))
            return
    if len(colours) < 2:
        wrong.append("%s: the edge lies over %s only" % (name, colours))
rubber("first", (150, 160, 260, 230))
rubber("second", (150, 160, 300, 250))
taken = Image.open(folder + "/dragged.png").convert("RGB")
want = start.crop((150, 160, 300, 250))
if taken.size != want.size or taken.tobytes() != want.tobytes():
    wrong.append("the image is not the dragged area as it was")
print("; ".join(wrong) if wrong else "ok")
PY
)
[ "$result" = ok ] || fail "$result"

[ "$failures" -eq 0 ] || exit 1
echo "snapshot drag test passed"
