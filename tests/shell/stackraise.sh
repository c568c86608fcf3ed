#!/usr/bin/env bash
# Raising a stack window, headless through an event script and read back with PIL: a put
# into a "Message Box" open in its mode behind another window brings the box to the front
# with an active title and at the head of the open stacks; a menu opened in a stack behind
# another brings that stack forward with raiseMenus, and leaves it where it is without.
set -u
hx=$1
mkstack=$2
py=/usr/bin/python3
$py -c 'import PIL' 2>/dev/null || { echo "FAILED: PIL is missing (scripts/install-deps.sh --test)"; exit 1; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# Main lies over the right part of both other windows; the button of Back stays in view.
# A button that takes no keyboard focus leaves the raising to raiseMenus alone.
cat >"$dir/main.hxs" <<'SCRIPT'
on startUp
  set the rect of stack "Message Box" to 100,100,400,200
  set the backColor of card 1 of stack "Message Box" to "0,255,0"
  modeless "Message Box"
  set the rect of stack "Back" to 100,400,400,600
  set the backColor of card 1 of stack "Back" to "0,0,255"
  toplevel "Back"
  set the rect of me to 250,130,700,700
  set the backColor of card 1 of me to "255,0,0"
  toplevel me
  set the raiseMenus to $RAISEMENUS
  -- A click in a window behind then leaves it behind.
  set the pointerFocus to false
end startUp
on keyDown
  write "before" && line 1 of the openStacks & return to stdout
  put "hello"
  write "after" && line 1 of the openStacks && field 1 of stack "Message Box" & return to stdout
end keyDown
SCRIPT
printf 'One\nTwo\n' >"$dir/menu.txt"
"$mkstack" "$dir/main.hx" --name Main --script "$dir/main.hxs" --card One \
  --substack "Message Box" --size 300,100 --card M --field Shown --field-rect 10,10,280,50 \
  --substack Back --size 300,200 --card B --button Menu --button-rect 10,10,60,24 \
  --button-style menu --button-menu 6 --button-text "$dir/menu.txt" --button-unset 2000 || exit 1

# The windows' contents start at their rectangles, their title bars the 22 pixels above.
for raise in true false; do
  cat >"$dir/$raise.events" <<EVENTS
after 0.5 snap $dir/$raise-start.png
after 0.1 key x
after 0.5 snap $dir/$raise-put.png
after 0.1 down 130 420
after 0.5 snap $dir/$raise-menu.png
after 0.1 up
after 0.3 quit
EVENTS
  out=$(RAISEMENUS=$raise HXEVENTS="$dir/$raise.events" timeout 40 "$hx" "$dir/main.hx" 2>&1)
  [ "$out" = "$(printf 'before Main\nafter Message Box hello')" ] ||
    fail "raiseMenus $raise: the script wrote: $out"
  result=$($py - "$dir" "$raise" <<'PY'
import sys
from PIL import Image
folder, raise_ = sys.argv[1], sys.argv[2] == "true"
ACTIVE, INACTIVE = (216, 216, 216), (240, 240, 240)
def title(im, x, y):
    # A strip of the title bar right of x, away from boxes and title.
    got = {im.getpixel((px, py)) for px in range(x, x + 60) for py in range(y - 18, y - 4)}
    return "active" if got == {ACTIVE} else "inactive" if got == {INACTIVE} else str(got)
wrong = []
def expect(what, got, want):
    if got != want:
        wrong.append("%s: %s, not %s" % (what, got, want))
start = Image.open(folder + "/%s-start.png" % sys.argv[2]).convert("RGB")
put = Image.open(folder + "/%s-put.png" % sys.argv[2]).convert("RGB")
menu = Image.open(folder + "/%s-menu.png" % sys.argv[2]).convert("RGB")
red, green, blue = (255, 0, 0), (0, 255, 0), (0, 0, 255)
expect("at the start, where the box and Main overlap", start.getpixel((300, 180)), red)
expect("at the start, the box's title", title(start, 130, 100), "inactive")
expect("after the put, where the box and Main overlap", put.getpixel((300, 180)), green)
expect("after the put, the box's title", title(put, 130, 100), "active")
expect("after the put, Main's title", title(put, 590, 130), "inactive")
expect("with the menu open, where Back and Main overlap", menu.getpixel((300, 500)),
       blue if raise_ else red)
expect("with the menu open, Back's title", title(menu, 130, 400),
       "active" if raise_ else "inactive")
# The menu shows below its button either way: its items' text, in Back's colours.
items = sum(menu.getpixel((x, y)) != blue for x in range(110, 150) for y in range(436, 480))
expect("the menu's items", items > 20, True)
print("; ".join(wrong) if wrong else "ok")
PY
)
  [ "$result" = ok ] || fail "raiseMenus $raise: $result"
done

[ "$failures" -eq 0 ] || exit 1
echo "stack raise test passed"
