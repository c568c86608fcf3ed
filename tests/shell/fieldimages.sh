#!/usr/bin/env bash
# Images in field text, headless: a run whose imageSource names an image of the stack
# (given by htmlText's <img src> or by setting the imageSource of a character) shows that
# image whole, its left at the run's x and its bottom on the line's baseline (where the
# letters beside it stand), and nothing of the run's own character; it takes the image's
# width. A source that names no image leaves the character drawn as text. The screen's
# snapshot and the printed card (taken out of the PDF with pdfimages) are read with PIL and
# compared with the pixels of the PNG file the image was imported from.
set -u
hx=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
for tool in pdfimages /usr/bin/python3; do
  command -v "$tool" >/dev/null || { echo "FAILED: $tool is not installed"; exit 1; }
done
/usr/bin/python3 -c "import PIL" 2>/dev/null || { echo "FAILED: Python's PIL is missing (scripts/install-deps.sh --test installs it)"; exit 1; }

# A 20 by 14 picture whose every pixel differs from its neighbours and from the text.
/usr/bin/python3 - "$dir/pic.png" <<'PY'
import sys
from PIL import Image
im = Image.new('RGB', (20, 14))
for x in range(20):
    for y in range(14):
        im.putpixel((x, y), (60 + 9 * x, 250 - 13 * y, (37 * x + 53 * y) % 200 + 40))
im.save(sys.argv[1])
PY

cat > "$dir/images.hxs" <<SCRIPT
on startUp
  toplevel "script"
  set the rect of this stack to 100,100,400,320
  import paint from file "$dir/pic.png"
  set the name of last image to "Pic"
  hide image "Pic"
  makeField "Html", 20
  set the htmlText of field "Html" to "<p>ab<img src=" & quote & "Pic" & quote & ">cd</p>"
  makeField "Source", 80
  put "abQd" into field "Source"
  set the imageSource of char 3 of field "Source" to "Pic"
  makeField "Missing", 140
  put "abQd" into field "Missing"
  set the imageSource of char 3 of field "Missing" to "Nothing"
  put the rect of this stack
  repeat for each item f in "Html,Source,Missing"
    put f && the formattedLeft of char 1 of field f && the formattedWidth of char 1 of field f \\
        && the formattedLeft of char 3 of field f && the formattedLeft of char 4 of field f \\
        && the rect of field f
  end repeat
  set the printcommand to "$dir/card.pdf"
  print card
  put the result
end startUp

-- A locked field, which takes no focus: the screen shows it as it prints.
on makeField n, y
  create field n
  set the rect of field n to 20, y, 220, y + 40
  set the lockText of field n to true
  set the traversalOn of field n to false
end makeField

on mouseUp
  quit
end mouseUp
SCRIPT
printf 'after 0.3 snap %s\nafter 0.1 click 300 300\n' "$dir/screen.png" > "$dir/images.events"
(cd "$dir" && HXEVENTS="$dir/images.events" timeout 40 "$hx" images.hxs) > "$dir/out.txt" 2>&1 ||
  { echo "FAILED: the run failed"; cat "$dir/out.txt"; exit 1; }
pdfimages -png "$dir/card.pdf" "$dir/card" || { echo "FAILED: poppler cannot read card.pdf"; exit 1; }

/usr/bin/python3 - "$dir" <<'PY'
import sys
from PIL import Image
folder = sys.argv[1]
lines = open(folder + '/out.txt').read().split('\n')
pic = Image.open(folder + '/pic.png').convert('RGB')
pw, ph = pic.size
stack = [int(v) for v in lines[0].split(',')]
fields = {}
for line in lines[1:4]:
    words = line.split()
    fields[words[0]] = [int(v) for v in words[1:5]] + [int(v) for v in words[5].split(',')]
if lines[4] != '':
    sys.exit('FAILED: print answered [%s]' % lines[4])
failures = []

def dark(p):
    return sum(p) < 300

def check(name, shot, ox, oy, label):
    im = shot.convert('RGB')
    left1, width1, left3, left4, fl, ft, fr, fb = fields[name]
    # Inside the border. The baseline: the row under the lowest of the first letter's
    # pixels.
    ft, fb = ft + 4, fb - 4
    rows = [y for y in range(ft, fb) for x in range(left1, left1 + width1)
            if dark(im.getpixel((ox + x, oy + y)))]
    if not rows:
        failures.append('%s: no first letter' % name)
        return
    base = max(rows) + 1
    where = '%s (%s)' % (name, label)
    if name == 'Missing':
        if left4 - left3 == pw:
            failures.append('%s: the character takes the width of the image' % where)
        drawn = [(x, y) for x in range(left3, left4) for y in range(ft, fb)
                 if dark(im.getpixel((ox + x, oy + y)))]
        if not drawn:
            failures.append('%s: the character is not drawn' % where)
        colours = set(pic.getdata())
        shown = [(x, y) for x in range(fl, fr) for y in range(ft, fb)
                 if im.getpixel((ox + x, oy + y)) in colours]
        if shown:
            failures.append('%s: the image shows at %s' % (where, shown[0]))
        return
    if left4 - left3 != pw:
        failures.append('%s: the image takes %d pixels, not %d' % (where, left4 - left3, pw))
    top = base - ph
    for y in range(ph):
        for x in range(pw):
            got = im.getpixel((ox + left3 + x, oy + top + y))
            if got != pic.getpixel((x, y)):
                failures.append('%s: pixel %d,%d of the image is %s, not %s'
                                % (where, x, y, got, pic.getpixel((x, y))))
                return
    # Nothing of the run's character: no pixel of it above or below the image.
    for y in list(range(ft, top)) + list(range(base, fb)):
        for x in range(left3, left3 + pw):
            if dark(im.getpixel((ox + x, oy + y))):
                failures.append('%s: the character shows at %d,%d' % (where, x, y))
                return

screen = Image.open(folder + '/screen.png')
card = Image.open(folder + '/card-000.png')
if card.size != (stack[2] - stack[0], stack[3] - stack[1]):
    failures.append('the printed card is %dx%d' % card.size)
for name in fields:
    check(name, screen, stack[0], stack[1], 'screen')
    check(name, card, 0, 0, 'print')
if failures:
    print('FAILED: ' + '\nFAILED: '.join(failures))
    sys.exit(1)
PY
[ $? -eq 0 ] || exit 1
echo "field image test passed"
