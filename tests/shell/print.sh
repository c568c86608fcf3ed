#!/usr/bin/env bash
# Printing end to end, headless: a stack's cards printed with the print command become the
# pages of one PDF, which poppler's pdftoppm renders back; each card on a page shows, pixel
# for pixel, the card as the screen showed it (the screen's own snapshot), at the place the
# page layout gives it. Also the marked cards, a count of cards, part of a card, a page
# rectangle, rotated paper, the print service through "lp", a job of several print
# commands between open printing and close printing, one opened twice that is written at
# its second close only, a card printed without colours and a job that cannot be written.
set -u
hx=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
for tool in pdftoppm pdfinfo /usr/bin/python3; do
  command -v "$tool" >/dev/null || { echo "FAILED: $tool is not installed"; exit 1; }
done
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

cat > "$dir/print.hxs" <<SCRIPT
on startUp
  toplevel "script"
  set the rect of this stack to 100,100,400,300
  set the backgroundColor of this card to "yellow"
  create field "F"
  set the rect of field "F" to 20,20,220,80
  put "Hello printer" & return & "second line" into field "F"
  -- A locked field takes no focus, so the screen shows it as it prints.
  set the lockText of field "F" to true
  set the traversalOn of field "F" to false
  -- Images print as the screen shows them, blended ones too.
  put empty into red
  repeat 60 * 60
    put numToChar(0) & numToChar(255) & numToChar(0) & numToChar(0) after red
  end repeat
  create image "Red"
  set the rect of image "Red" to 230,20,290,80
  set the imageData of image "Red" to red
  create image "Half"
  set the rect of image "Half" to 230,100,290,140
  set the imageData of image "Half" to char 1 to 60 * 40 * 4 of red
  set the ink of image "Half" to "blendSrcOver"
  set the blendLevel of image "Half" to 50
  set the printcommand to "$dir/one.pdf"
  print card
  put the result & "|" & the rect of this stack
  -- Three cards of 300 by 200, two marked; 500 by 400 paper with 50-point margins.
  set the printmargins to 50,50,50,50
  set the printpapersize to 500,400
  create card
  set the backgroundColor of this card to "red"
  create card
  set the backgroundColor of this card to "blue"
  mark card 1
  mark card 3
  go card 2
  set the printcommand to "$dir/marked.pdf"
  print marked cards
  put the number of this card
  set the printcommand to "$dir/all.pdf"
  print all cards
  set the printcommand to "$dir/two.pdf"
  print 2 cards
  set the printcommand to "$dir/part.pdf"
  print card 1 from 20,20 to 119,69 into 10,10,210,110
  set the printcommand to "$dir/rotated.pdf"
  set the printrotated to true
  print card 1
  put the printpapersize
  set the printcommand to "lp"
  print card 1
  put the result
  -- One job of several print commands: its pages in one file, a break where asked.
  set the printrotated to false
  set the printcommand to "$dir/job.pdf"
  open printing
  print card 1
  print break
  print card 3
  print card 2
  close printing
  put the result
  -- A nested job is written at the outer close only, with the pages of both levels.
  set the printcommand to "$dir/nested.pdf"
  open printing
  open printing
  print card 1
  close printing
  put "inner" && (there is a file "$dir/nested.pdf")
  print card 3
  close printing
  put "outer" && (there is a file "$dir/nested.pdf")
  -- The event script's snapshot comes once the start-up has ended, with card 1 shown;
  -- its click after that ends the run.
  go card 1
end startUp
on mouseUp
  quit
end mouseUp
SCRIPT
printf 'snap %s\nclick 150 280\n' "$dir/screen.png" > "$dir/print.events"
# The print service is a stand-in that keeps its arguments and the file it was given.
mkdir "$dir/bin"
cat > "$dir/bin/lp" <<LP
#!/bin/sh
printf '%s\n' "\$@" > "$dir/lp.args"
for last; do :; done
cp "\$last" "$dir/lp.pdf"
LP
chmod +x "$dir/bin/lp"
out=$(cd "$dir" && PATH="$dir/bin:$PATH" HXEVENTS="$dir/print.events" timeout 30 "$hx" print.hxs 2>&1)
expected=$(printf '|100,100,400,300\n2\n500,400\ninner false\nouter true\n')
[ "$out" = "$expected" ] || fail "the script printed: $out"

pages() { pdfinfo "$1" 2>/dev/null | sed -n 's/^Pages: *//p'; }
for f in one marked all two part rotated lp job nested; do
  [ -s "$dir/$f.pdf" ] || fail "no $f.pdf"
done
[ "$(pages "$dir/one.pdf")" = 1 ] || fail "one.pdf has $(pages "$dir/one.pdf") pages"
# Two 300-wide cards do not fit one row of 400: the second goes below, and with 200-high
# cards in 300 points of height onto the next page.
[ "$(pages "$dir/marked.pdf")" = 2 ] || fail "marked.pdf has $(pages "$dir/marked.pdf") pages"
[ "$(pages "$dir/all.pdf")" = 3 ] || fail "all.pdf has $(pages "$dir/all.pdf") pages"
[ "$(pages "$dir/two.pdf")" = 2 ] || fail "two.pdf has $(pages "$dir/two.pdf") pages"
pdfinfo "$dir/rotated.pdf" | grep -q "Page size: *400 x 500" || fail "rotated.pdf is not rotated"
grep -qx -- "-t" "$dir/lp.args" || fail "lp was not given a title: $(cat "$dir/lp.args")"
# card 1, a break, then cards 3 and 2, which do not fit one page of 300 by 200 points.
[ "$(pages "$dir/job.pdf")" = 3 ] || fail "job.pdf has $(pages "$dir/job.pdf") pages"
# card 1, then card 3, which goes below it and so onto the next page.
[ "$(pages "$dir/nested.pdf")" = 2 ] || fail "nested.pdf has $(pages "$dir/nested.pdf") pages"

# The pages against the screen. pdfimages takes each card's pixels out of the PDF; they
# must equal the screen's snapshot of the card (but for the window's grow box, which
# covers the card's bottom-right corner on the screen). pdftoppm renders the page; inside
# the card's rectangle it shows the card's pixels, around it white paper.
#   check FILE IMAGE PAGE X Y W H (on the page) SX SY SW SH (on the screen)
check() {
  rm -rf "$dir/x" && mkdir "$dir/x"
  pdfimages -png "$dir/$1.pdf" "$dir/x/img" && pdftoppm -r 72 -f "$3" -l "$3" -png "$dir/$1.pdf" "$dir/x/page" ||
    { fail "poppler cannot read $1.pdf"; return; }
  /usr/bin/python3 - "$dir/x" "$dir/screen.png" "${@:2}" <<'PY' || fail "$1: card $2 on page $3 differs"
import glob, sys
from PIL import Image
folder, screen = sys.argv[1], Image.open(sys.argv[2]).convert('RGB')
n, x, y, w, h, sx, sy, sw, sh = map(int, [sys.argv[3]] + sys.argv[5:13])
card = Image.open('%s/img-%03d.png' % (folder, n)).convert('RGB')
page = Image.open(glob.glob(folder + '/page-*.png')[0]).convert('RGB')
want = screen.crop((sx, sy, sx + sw, sy + sh))
if card.size != want.size:
    sys.exit('card is %dx%d, not %dx%d' % (card.size + want.size))
grow = (sx + sw - 16 - 100, sy + sh - 16 - 100)
for (i, (a, b)) in enumerate(zip(card.getdata(), want.getdata())):
    px, py = i % sw, i // sw
    if a != b and not (sx + px >= 400 - 16 and sy + py >= 300 - 16):
        sys.exit('pixel %d,%d is %s, the screen shows %s' % (px, py, a, b))
# Probes inside the rectangle, away from its edges, and white paper around it.
for fx, fy in ((0.25, 0.5), (0.5, 0.9), (0.9, 0.25)):
    got = page.getpixel((int(x + fx * w), int(y + fy * h)))
    exp = card.getpixel((int(fx * sw), int(fy * sh)))
    if max(abs(p - q) for p, q in zip(got, exp)) > 8:
        sys.exit('page at %.2f,%.2f of the card shows %s, not %s' % (fx, fy, got, exp))
for px, py in ((x - 3, y + h // 2), (x + w + 3, y + h // 2), (x + w // 2, y - 3), (x + w // 2, y + h + 3)):
    if page.getpixel((px, py)) != (255, 255, 255):
        sys.exit('page at %d,%d is not white' % (px, py))
PY
}
check one 0 1 72 72 300 200 100 100 300 200
# The marked cards start from the current card, 2: card 3 comes first, card 1 on the next
# page, at its top-left within 50-point margins; the part of card 1 goes into its
# rectangle, scaled to 200 points for 100 pixels.
check marked 1 2 50 50 300 200 100 100 300 200
check part 0 1 10 10 200 100 120 120 100 50
check job 0 1 50 50 300 200 100 100 300 200
check nested 0 1 50 50 300 200 100 100 300 200

# Without printColors each colour prints white when its red + green + blue (16 bits each)
# pass 98302, else black: the yellow card and line white, the navy fill black, and of two
# greys either side of the split (8-bit sums 382 and 383, 98174 and 98431) one each.
cat > "$dir/bw.hxs" <<SCRIPT
on startUp
  toplevel "script"
  set the rect of this stack to 100,100,300,200
  set the backgroundColor of this card to "yellow"
  create graphic "Navy"
  set the style of graphic "Navy" to "rectangle"
  set the rect of graphic "Navy" to 10,10,90,90
  set the filled of graphic "Navy" to true
  set the backgroundColor of graphic "Navy" to "navy"
  set the foregroundColor of graphic "Navy" to "navy"
  create graphic "Line"
  set the style of graphic "Line" to "line"
  set the points of graphic "Line" to "0,50" & return & "199,50"
  set the lineSize of graphic "Line" to 4
  set the foregroundColor of graphic "Line" to "yellow"
  create graphic "Dark"
  set the rect of graphic "Dark" to 110,10,150,40
  set the filled of graphic "Dark" to true
  set the backgroundColor of graphic "Dark" to 127,127,128
  set the foregroundColor of graphic "Dark" to 127,127,128
  create graphic "Light"
  set the rect of graphic "Light" to 110,60,150,90
  set the filled of graphic "Light" to true
  set the backgroundColor of graphic "Light" to 127,128,128
  set the foregroundColor of graphic "Light" to 127,128,128
  set the printColors to false
  set the printcommand to "$dir/bw.pdf"
  print this card
  put "[" & the result & "]"
  -- A job that cannot be written fails as printing fails, the printer's reason in the result.
  set the printcommand to "$dir/no such folder/bw.pdf"
  try
    print this card
    put "printed [" & the result & "]"
  catch e
    put item 1 of e && "[" & the result & "]"
  end try
  quit
end startUp
SCRIPT
printf 'after 10 quit\n' > "$dir/bw.events"
out=$(cd "$dir" && HXEVENTS="$dir/bw.events" timeout 30 "$hx" bw.hxs 2>&1)
expected=$(printf "[]\n406 [can't end document]")
[ "$out" = "$expected" ] || fail "printColors false and a failing job: $out"
rm -rf "$dir/x" && mkdir "$dir/x"
if pdftoppm -r 72 -png "$dir/bw.pdf" "$dir/x/page"; then
  /usr/bin/python3 - "$dir/x" <<'PY' || fail "printColors false: the colours on the page"
import glob, sys
from PIL import Image
page = Image.open(glob.glob(sys.argv[1] + '/page-*.png')[0]).convert('RGB')
# The card at the margins' corner, 72,72.
white, black = (255, 255, 255), (0, 0, 0)
for what, x, y, want in (('the yellow card', 180, 20, white), ('the navy fill', 30, 25, black),
                         ('the yellow line over it', 30, 51, white),
                         ('sum 382', 130, 25, black), ('sum 383', 130, 75, white)):
    got = page.getpixel((72 + x, 72 + y))
    if got != want:
        sys.exit('%s at %d,%d of the card prints %s' % (what, x, y, got))
PY
else
  fail "poppler cannot read bw.pdf"
fi

[ "$failures" -eq 0 ] || exit 1
exit 0
