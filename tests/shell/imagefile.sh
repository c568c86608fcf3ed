#!/usr/bin/env bash
# An image that refers to a PNG file shows the file's pixels at the file's size, headless
# through an event script and read back with PIL: a new image given the file by its
# filename takes the file's size and draws the file pixel for pixel there, and the rest of
# its first, wider rectangle shows the card; moved by its rect it draws the same there; and
# import paint of the same file draws the same pixels.
set -u
hx=$1
py=/usr/bin/python3
$py -c 'import PIL' 2>/dev/null || { echo "FAILED: PIL is missing (scripts/install-deps.sh --test)"; exit 1; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# A 120 by 120 picture that shows any squeeze: a disc over stripes, every pixel opaque.
$py - "$dir/round.png" <<'PY' || exit 1
import sys
from PIL import Image, ImageDraw
im = Image.new("RGB", (120, 120), (255, 255, 255))
d = ImageDraw.Draw(im)
for x in range(0, 120, 6):
    d.line((x, 0, x, 119), fill=(0, 0, 40 + 2 * x))
d.ellipse((0, 0, 119, 119), fill=(200, 30, 30))
d.rectangle((10, 100, 30, 119), fill=(20, 160, 20))
im.save(sys.argv[1])
PY

cat >"$dir/file.hxs" <<'SCRIPT'
on startUp
  toplevel "script"
  set the rect of this stack to 100,100,600,500
  set the backColor of this card to "0,255,255"
  create image "Referring"
  write "new" && the rect of image "Referring" & return to stdout
  set the filename of image "Referring" to "round.png"
  write "file" && the rect of image "Referring" && the formattedWidth of image "Referring" \
      && the formattedHeight of image "Referring" & return to stdout
  import paint from file "round.png"
  set the topLeft of last image to 300,20
  write "paint" && the rect of last image & return to stdout
end startUp
on keyDown
  set the rect of image "Referring" to 10,10,130,130
  write "moved" && the rect of image "Referring" & return to stdout
end keyDown
SCRIPT
cat >"$dir/file.events" <<EVENTS
after 0.5 snap $dir/file.png
after 0.1 key x
after 0.5 snap $dir/moved.png
after 0.1 quit
EVENTS
out=$(cd "$dir" && HXEVENTS="$dir/file.events" timeout 40 "$hx" file.hxs 2>&1)
first=$(printf '%s\n' "$out" | sed -n 's/^new //p')
read -r fl ft fr fb <<<"$(printf '%s\n' "$out" | sed -n 's/^file //p' | tr ',' ' ')"
expected=$(printf 'new %s\nfile %s,%s,%s,%s 120 120\npaint 300,20,420,140\nmoved 10,10,130,130' \
  "$first" "$fl" "$ft" "$((fl + 120))" "$((ft + 120))")
[ "$out" = "$expected" ] || fail "the script wrote: $out"

# The card's content starts at the stack's rectangle, 100,100 on the screen.
result=$($py - "$dir" "$first" "${fl:-0}" "${ft:-0}" <<'PY'
import sys
from PIL import Image
folder, first = sys.argv[1], [int(v) for v in sys.argv[2].split(",")]
fl, ft = int(sys.argv[3]), int(sys.argv[4])
png = Image.open(folder + "/round.png").convert("RGB")
wrong = []
def same(shot, what, x, y):
    got = shot.crop((100 + x, 100 + y, 220 + x, 220 + y))
    if got.tobytes() != png.tobytes():
        diff = [(i % 120, i // 120) for i, (a, b) in enumerate(zip(got.getdata(), png.getdata()))
                if a != b]
        wrong.append("%s: %d pixels differ from the file, the first at %s" % (what, len(diff), diff[0]))
def card(shot, what, box):
    l, t, r, b = box
    if l >= r or t >= b:
        return
    colors = set(shot.crop((100 + l, 100 + t, 100 + r, 100 + b)).getdata())
    if colors != {(0, 255, 255)}:
        wrong.append("%s shows %s, not the card" % (what, sorted(colors)[:4]))
shot = Image.open(folder + "/file.png").convert("RGB")
same(shot, "the image given the file", fl, ft)
# Its first rectangle, where the new image no longer lies.
card(shot, "right of it", (fl + 120, first[1], max(first[2], fl + 120), first[3]))
same(shot, "the imported image", 300, 20)
moved = Image.open(folder + "/moved.png").convert("RGB")
same(moved, "the image at its new rect", 10, 10)
card(moved, "its old place", (max(fl, 130), max(ft, 130), fl + 120, ft + 120))
same(moved, "the imported image, after", 300, 20)
print("; ".join(wrong) if wrong else "ok")
PY
)
[ "$result" = ok ] || fail "$result"

[ "$failures" -eq 0 ] || exit 1
echo "image file test passed"
