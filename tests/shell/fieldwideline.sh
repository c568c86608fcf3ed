#!/usr/bin/env bash
# The caret on a line far wider than a 16-bit coordinate reaches, headless: in a field that
# does not wrap, End shows the caret just after the line's last letter near the view's right
# edge, with nothing after it and the letters before it whole and evenly spaced to the view's
# left edge; Home shows it at the start with the letters after it. Lines of 3000 letters "m",
# 2731 (the first whose width passes 32,767 pixels), 8000 and 100,000 (cut into paragraphs
# of 65,502 characters at most). The snapshots are read with PIL.
set -u
hx=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
/usr/bin/python3 -c "import PIL" 2>/dev/null || { echo "FAILED: Python's PIL is missing (scripts/install-deps.sh --test installs it)"; exit 1; }
lengths="3000 2731 8000 100000"

cat > "$dir/wide.hxs" <<'SCRIPT'
global gCase
on startUp
  toplevel "script"
  set the rect of this stack to 100,100,400,300
  set the blinkRate to 60000
  create field "Long"
  set the rect of field "Long" to 20,20,220,60
  set the dontWrap of field "Long" to true
  put the rect of this stack && the rect of field "Long"
  put 0 into gCase
end startUp

on functionKey n
  if n is 6 then
    add 1 to gCase
    put word gCase of $LENGTHS into tLength
    put "m" into t
    repeat while the length of t < tLength
      put t after t
    end repeat
    put char 1 to tLength of t into field "Long"
    select before text of field "Long"
    put the selectedChunk
  else
    put the selectedChunk
  end if
end functionKey

on mouseUp
  quit
end mouseUp
SCRIPT
{
  for n in $lengths; do
    printf 'after 0.1 key f6\nafter 0.05 key end\nafter 0.05 key f5\nafter 0.2 snap %s\n' "$dir/end$n.png"
    printf 'after 0.05 key home\nafter 0.05 key f5\nafter 0.2 snap %s\n' "$dir/home$n.png"
  done
  printf 'after 0.1 click 300 280\n'
} > "$dir/wide.events"
(cd "$dir" && LENGTHS="$lengths" HXEVENTS="$dir/wide.events" timeout 60 "$hx" wide.hxs) > "$dir/out.txt" 2>&1 ||
  { echo "FAILED: the run failed"; cat "$dir/out.txt"; exit 1; }

/usr/bin/python3 - "$dir" $lengths <<'PY'
import sys
from PIL import Image
folder, lengths = sys.argv[1], sys.argv[2:]
lines = open(folder + '/out.txt').read().split('\n')
words = lines[0].split()
stack = [int(v) for v in words[0].split(',')]
field = [int(v) for v in words[1].split(',')]
failures = []
# Inside the field's border and the focus border around it (3 pixels in all).
left, right = stack[0] + field[0] + 3, stack[0] + field[2] - 3
top, bottom = stack[1] + field[1] + 3, stack[1] + field[3] - 3

def profile(name):
    im = Image.open('%s/%s.png' % (folder, name)).convert('RGB')
    return [sum(1 for y in range(top, bottom) if sum(im.getpixel((x, y))) < 300)
            for x in range(left, right)]

for i, n in enumerate(lengths):
    end, home = lines[2 + 3 * i], lines[3 + 3 * i]
    last = min(int(n), 65502)
    if end != 'char %d to %d of field 1' % (last + 1, last) or home != 'char 1 to 0 of field 1':
        failures.append('%s: End gave [%s], Home [%s]' % (n, end, home))
    for name, atend in (('end' + n, True), ('home' + n, False)):
        p = profile(name)
        # The caret is as tall as the line, taller than any column of an "m".
        tallest = max(p)
        carets = [x for x, c in enumerate(p) if c == tallest]
        if len(carets) != 1:
            failures.append('%s: %d caret columns' % (name, len(carets)))
            continue
        c = carets[0]
        ink = [x for x, v in enumerate(p) if v > 0 and x != c]
        text = [x for x in ink if (x < c if atend else x > c)]
        if not text or len(text) != len(ink):
            failures.append('%s: text on the wrong side of the caret at %d' % (name, c))
            continue
        if atend and c < len(p) - 16 or not atend and c > 16:
            failures.append('%s: the caret is at %d of %d' % (name, c, len(p)))
        # Whole letters every 12 pixels between the view's edge and the caret.
        span = range(text[0], text[-1] + 1)
        odd = [x for x in span if x + 12 in span and p[x] != p[x + 12]]
        if odd:
            failures.append('%s: the letters break at %d' % (name, odd[0]))
if failures:
    print('FAILED: ' + '\nFAILED: '.join(failures))
    sys.exit(1)
PY
[ $? -eq 0 ] || exit 1
echo "wide line caret test passed"
