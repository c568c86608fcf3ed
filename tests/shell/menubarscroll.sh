#!/usr/bin/env bash
# A stack's menu-bar group shows in the screen's menu bar only, headless through an event
# script: the window shows the card scrolled up by the group's bottom edge and is that
# much shorter than the card, clicks land on the card's objects at the card's coordinates,
# editMenus true shows the group on the card again in a window as tall as the card, a grow
# and a new rect by script keep the scroll, and a save stores the card's height. The
# snapshots are read back with PIL.
set -u
hx=$1
mkstack=$2
py=/usr/bin/python3
"$py" -c "import PIL" 2>/dev/null || { echo "missing Python's PIL (scripts/install-deps.sh --test installs it)"; exit 1; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

cat >"$dir/scroll.hxs" <<'SCRIPT'
on openStack
  set the backColor of button "Go" to "255,0,0"
  set the backColor of button "File" to "255,0,255"
  set the backColor of button "Help" to "255,0,255"
  tell "open"
end openStack
on mouseUp
  tell "up" && the short name of the target && the clickLoc
end mouseUp
on resizeStack newW, newH, oldW, oldH
  tell "resize" && newW & "," & newH & "," & oldW & "," & oldH
end resizeStack
on functionKey n
  if n is 5 then set the editMenus of this stack to true
  if n is 6 then set the editMenus of this stack to false
  if n is 7 then set the rect of this stack to "0,43,260,183"
  if n is 8 then save this stack
  tell "f" & n
end functionKey
-- What holds now, a line after those before.
on tell what
  global told
  put what && "stack" && the rect of this stack && "card" && the rect of this card \
      && "group" && the rect of group "Bar" && "go" && the rect of button "Go" \
      && "scroll" && the vScroll of this stack & return after told
  put told into URL ("file:" & $HXLOG)
end tell
SCRIPT
printf 'Open\n' >"$dir/file.txt"
printf 'About\n' >"$dir/help.txt"
# The group fits itself to its buttons: -4,-4 to 124,24, so the card is scrolled up by 24.
"$mkstack" "$dir/scroll.hx" --name Scroll --size 300,200 --script "$dir/scroll.hxs" \
  --menubar Bar --card One --button Go --button-rect 20,60,80,24 \
  --background Bar --button File --button-rect 0,0,60,20 --button-text "$dir/file.txt" \
  --button Help --button-rect 60,0,60,20 --button-text "$dir/help.txt" || exit 1

# The window's content is at 0,43 on the screen, 176 high: button "Go" (card rows 60 to
# 84) shows at rows 79 to 103, and the click at 30,53 lands on card row 34, where no
# object lies. With editMenus the window is 200 high and File shows at rows 43 to 63. The
# grow box is at the content's bottom right corner.
cat >"$dir/scroll.events" <<EVENTS
after 0.8 snap $dir/hidden.png
after 0.1 click 60 91
after 0.1 click 30 53
after 0.1 key f5
after 0.3 snap $dir/shown.png
after 0.1 click 8 53
after 0.1 key f6
after 0.3 snap $dir/again.png
after 0.1 down 293 212
after 0.1 move 303 225
after 0.1 move 313 237
after 0.1 up 313 237
after 0.3 snap $dir/grown.png
after 0.1 key f7
after 0.1 key f8
after 0.1 quit
EVENTS
HXLOG="$dir/log" HXEVENTS="$dir/scroll.events" timeout 60 "$hx" "$dir/scroll.hx" \
  || { echo "the run failed"; exit 1; }

# Opening shrinks the window (a resizeStack while the card opens); the card keeps its
# height throughout. Making the window taller again reports the old size as the window's
# height plus the new scroll.
expected="resize 300,176,300,200 stack 0,22,300,198 card 0,0,300,200 group -4,-4,124,24 go 20,60,100,84 scroll 24
open stack 0,43,300,219 card 0,0,300,200 group -4,-4,124,24 go 20,60,100,84 scroll 24
up Go 60,72 stack 0,43,300,219 card 0,0,300,200 group -4,-4,124,24 go 20,60,100,84 scroll 24
up One 30,34 stack 0,43,300,219 card 0,0,300,200 group -4,-4,124,24 go 20,60,100,84 scroll 24
resize 300,200,300,176 stack 0,43,300,243 card 0,0,300,200 group -4,-4,124,24 go 20,60,100,84 scroll 0
f5 stack 0,43,300,243 card 0,0,300,200 group -4,-4,124,24 go 20,60,100,84 scroll 0
up File 8,10 stack 0,43,300,243 card 0,0,300,200 group -4,-4,124,24 go 20,60,100,84 scroll 0
resize 300,176,300,224 stack 0,43,300,219 card 0,0,300,200 group -4,-4,124,24 go 20,60,100,84 scroll 24
f6 stack 0,43,300,219 card 0,0,300,200 group -4,-4,124,24 go 20,60,100,84 scroll 24
resize 313,194,300,176 stack 0,43,313,237 card 0,0,313,218 group -4,-4,124,24 go 20,60,100,84 scroll 24
resize 260,140,313,218 stack 0,43,260,183 card 0,0,260,164 group -4,-4,124,24 go 20,60,100,84 scroll 24
f7 stack 0,43,260,183 card 0,0,260,164 group -4,-4,124,24 go 20,60,100,84 scroll 24
f8 stack 0,43,260,183 card 0,0,260,164 group -4,-4,124,24 go 20,60,100,84 scroll 24"
got=$(cat "$dir/log" 2>/dev/null)
if [ "$got" != "$expected" ]; then
  echo "the log differs:"
  diff <(echo "$expected") <(echo "$got")
  exit 1
fi

# The saved stack is as tall as its card, read back without opening it.
cat >"$dir/read.hxs" <<'SCRIPT'
on startUp
  put the rect of stack $HXSTACK
end startUp
SCRIPT
saved=$(HXSTACK="$dir/scroll.hx" "$hx" -u "$dir/read.hxs")
[ "$saved" = "0,43,260,207" ] || { echo "saved at $saved, expected 0,43,260,207"; exit 1; }

"$py" - "$dir" <<'PY' || exit 1
import sys
from PIL import Image
d = sys.argv[1]
RED, MAGENTA = (255, 0, 0), (255, 0, 255)
failed = []
def check(name, cond, what):
    if not cond:
        failed.append(name + ': ' + what)
def shot(name):
    return Image.open(d + '/' + name + '.png').convert('RGB')
def has(im, box, colour):
    return colour in [c for _, c in im.crop(box).getcolors(1 << 20)]
for name in ('hidden', 'again'):
    im = shot(name)
    desk = im.getpixel((900, 700))
    check(name, not has(im, (0, 43, 300, 219), MAGENTA), 'the menu-bar group shows in the window')
    check(name, im.getpixel((30, 91)) == RED, 'Go is not scrolled up to row 79')
    check(name, im.getpixel((30, 115)) != RED, 'Go shows at its unscrolled row')
    check(name, im.getpixel((150, 215)) != desk, 'the window ends above row 215')
    check(name, im.getpixel((150, 225)) == desk, 'the window reaches below row 219')
im = shot('shown')
desk = im.getpixel((900, 700))
check('shown', im.getpixel((8, 53)) == MAGENTA, 'File does not show at the top of the card')
check('shown', im.getpixel((30, 115)) == RED, 'Go is not at card row 60')
check('shown', im.getpixel((150, 235)) != desk, 'the window is not as tall as the card')
check('shown', im.getpixel((150, 250)) == desk, 'the window reaches below row 243')
im = shot('grown')
desk = im.getpixel((900, 700))
check('grown', not has(im, (0, 43, 313, 237), MAGENTA), 'the menu-bar group shows in the window')
check('grown', im.getpixel((30, 91)) == RED, 'Go is not scrolled up to row 79')
check('grown', im.getpixel((150, 233)) != desk, 'the window did not grow to row 237')
check('grown', im.getpixel((310, 150)) != desk, 'the window did not grow to column 313')
check('grown', im.getpixel((150, 245)) == desk, 'the window reaches below row 237')
for f in failed:
    print(f)
sys.exit(1 if failed else 0)
PY
echo "menu-bar scroll test passed"
