#!/usr/bin/env bash
# An image given a file of another size takes the file's size, and what its old rectangle
# showed beyond the new one is drawn again, headless through an event script and read back
# with PIL: from 200 by 150 to 120 by 120 the new rectangle shows the file pixel for pixel
# and the rest of the old one the card; back to 200 by 150 the whole file shows; the same
# under lock screen, once the screen is unlocked; and an image in a group, whose group fits
# the new size, leaves the card where the group and the image were.
set -u
hx=$1
py=/usr/bin/python3
$py -c 'import PIL' 2>/dev/null || { echo "FAILED: PIL is missing (scripts/install-deps.sh --test)"; exit 1; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# Pictures in which a squeezed or stretched copy shows: stripes of a different green every
# 6 columns under a disc, every pixel opaque.
$py - "$dir" <<'PY' || exit 1
import sys
from PIL import Image, ImageDraw
for name, (w, h), disc in (("round", (120, 120), (200, 30, 30)), ("wide", (200, 150), (30, 30, 200))):
    im = Image.new("RGB", (w, h), (255, 255, 255))
    d = ImageDraw.Draw(im)
    for x in range(0, w, 6):
        d.line((x, 0, x, h - 1), fill=(0, 40 + x, 0))
    d.ellipse((10, 10, w - 11, h - 11), fill=disc)
    im.save("%s/%s.png" % (sys.argv[1], name))
PY

cat >"$dir/size.hxs" <<'SCRIPT'
on startUp
  toplevel "script"
  set the rect of this stack to 100,100,600,500
  set the backColor of this card to "0,255,255"
  create image "Alone"
  set the filename of image "Alone" to "wide.png"
  set the topLeft of image "Alone" to 250,10
  create image "Grouped"
  set the filename of image "Grouped" to "wide.png"
  set the topLeft of image "Grouped" to 10,200
  select image "Grouped"
  group
  select empty
  report "start"
end startUp
on keyDown k
  switch k
  case "a"
    set the filename of image "Alone" to "round.png"
    break
  case "b"
    set the filename of image "Alone" to "wide.png"
    break
  case "c"
    lock screen
    set the filename of image "Alone" to "round.png"
    unlock screen
    break
  case "d"
    set the filename of image "Grouped" to "round.png"
    break
  end switch
  report k
end keyDown
on report what
  write what && the rect of image "Alone" && the rect of image "Grouped" \
      && the rect of group 1 & return to stdout
end report
SCRIPT
{
  echo "after 0.5 snap $dir/start.png"
  for k in a b c d; do
    echo "after 0.1 key $k"
    echo "after 0.5 snap $dir/$k.png"
  done
  echo "after 0.1 quit"
} >"$dir/size.events"
out=$(cd "$dir" && HXEVENTS="$dir/size.events" timeout 40 "$hx" size.hxs 2>&1)
expected="start 250,10,450,160 10,200,210,350 6,196,214,354
a 250,10,370,130 10,200,210,350 6,196,214,354
b 250,10,450,160 10,200,210,350 6,196,214,354
c 250,10,370,130 10,200,210,350 6,196,214,354
d 250,10,370,130 10,200,130,320 6,196,134,324"
[ "$out" = "$expected" ] || fail "the script wrote: $out"

# The card's content starts at the stack's rectangle, 100,100 on the screen. Each snap:
# the pictures each image shows, at its top left, and boxes of the card that nothing covers.
result=$($py - "$dir" <<'PY'
import sys
from PIL import Image
folder = sys.argv[1]
files = {n: Image.open("%s/%s.png" % (folder, n)).convert("RGB") for n in ("round", "wide")}
wrong = []
def shows(shot, snap, what, name, x, y):
    f = files[name]
    got = shot.crop((100 + x, 100 + y, 100 + x + f.width, 100 + y + f.height))
    if got.tobytes() != f.tobytes():
        diff = [(i % f.width, i // f.width) for i, (a, b) in enumerate(zip(got.getdata(), f.getdata()))
                if a != b]
        wrong.append("%s: %s differs from %s.png in %d pixels, the first at %s"
                     % (snap, what, name, len(diff), diff[0]))
def card(shot, snap, what, box):
    l, t, r, b = box
    colors = set(shot.crop((100 + l, 100 + t, 100 + r, 100 + b)).getdata())
    if colors != {(0, 255, 255)}:
        wrong.append("%s: %s shows %d colours, not only the card's (%s)"
                     % (snap, what, len(colors), sorted(colors)[:3]))
cases = {
    "start": [("wide", (250, 10), []), ("wide", (10, 200), [])],
    "a": [("round", (250, 10), [(370, 10, 450, 160), (250, 130, 370, 160)]),
          ("wide", (10, 200), [])],
    "b": [("wide", (250, 10), []), ("wide", (10, 200), [])],
    "c": [("round", (250, 10), [(370, 10, 450, 160), (250, 130, 370, 160)]),
          ("wide", (10, 200), [])],
    "d": [("round", (250, 10), [(370, 10, 450, 160), (250, 130, 370, 160)]),
          ("round", (10, 200), [(130, 196, 214, 354), (6, 320, 130, 354)])],
}
for snap, images in cases.items():
    shot = Image.open("%s/%s.png" % (folder, snap)).convert("RGB")
    for n, (name, (x, y), bare) in enumerate(images):
        what = ("the image alone", "the grouped image")[n]
        shows(shot, snap, what, name, x, y)
        for box in bare:
            card(shot, snap, "%s's old rectangle at %s" % (what, box), box)
print("; ".join(wrong) if wrong else "ok")
PY
)
[ "$result" = ok ] || fail "$result"

[ "$failures" -eq 0 ] || exit 1
echo "image file size test passed"
