#!/usr/bin/env bash
# The menu-bar scroll follows the group at once, headless through an event script and in
# a real window on an X server (Xvfb, xdotool): hidden, the window shows the card's top
# rows and is as tall as the card, the scroll is 0 and a click lands at its own row;
# shown again, moved or resized by script, or put on and off the card, the window hides
# the group's rows again at once; a card without the group keeps its height; the same
# under a locked screen, with a visual effect, and for a new menu-bar name. The
# snapshots are read back with PIL; the X screen must show what the headless one shows.
set -u
hx=$1
mkstack=$2
# shellcheck source=tests/shell/lib/xserver.sh
. "$(dirname "$0")/lib/xserver.sh"
needtools Xvfb xdotool xwd
py=/usr/bin/python3
"$py" -c "import PIL" 2>/dev/null || { echo "missing Python's PIL (scripts/install-deps.sh --test installs it)"; exit 1; }

cat >"$dir/hide.hxs" <<'SCRIPT'
on openStack
  set the backColor of button "Stripe" to "255,0,0"
  set the backColor of button "Go" to "0,0,255"
  remove bg "Bar" from card "Two"
  tell "open"
  send "ready" to me in 1 tick
end openStack
on ready
  if $HXMARK is not empty then put "ready" into URL ("file:" & $HXMARK & ".ready")
end ready
on mouseUp
  tell "up" && the short name of the target && the clickLoc
end mouseUp
on resizeStack newW, newH
  tell "resize" && newW & "," & newH
end resizeStack
on functionKey n
  switch n
  case 1
    set the visible of bg "Bar" to false
    break
  case 2
    show bg "Bar"
    break
  case 3
    set the top of bg "Bar" to 6
    break
  case 4
    set the rect of bg "Bar" to -4,-4,124,40
    break
  case 5
    go to card "Two"
    break
  case 6
    go to card "One"
    break
  case 7
    lock screen
    hide bg "Bar"
    tell "locked"
    unlock screen
    show bg "Bar"
    break
  case 8
    -- The last step, so that nothing comes while its effects play on a loaded machine.
    hide bg "Bar" with visual effect dissolve very fast
    tell "hidden with an effect"
    show bg "Bar" with visual effect dissolve very fast
    break
  case 9
    set the menuBar of this stack to empty
    tell "no menu bar"
    set the menuBar of this stack to "Bar"
    break
  case 10
    remove bg "Bar" from this card
    tell "removed"
    place bg "Bar" onto this card
    break
  end switch
  tell "f" & n
end functionKey
-- What holds now, a line after those before.
on tell what
  global told
  put what && "stack" && the rect of this stack && "card" && the rect of this card \
      && "scroll" && the scroll of this stack & return after told
  put told into URL ("file:" & $HXLOG)
end tell
SCRIPT
printf 'Open\n' >"$dir/file.txt"
printf 'About\n' >"$dir/help.txt"
# The group fits itself to its buttons: -4,-4 to 124,24, so the card is scrolled up by 24.
# Stripe lies under the group's rows, Go below them.
"$mkstack" "$dir/hide.hx" --name Hide --size 300,300 --script "$dir/hide.hxs" --menubar Bar \
  --card One --button Stripe --button-rect 150,0,100,16 --button Go --button-rect 20,200,80,24 \
  --card Two \
  --background Bar --button File --button-rect 0,0,60,20 --button-text "$dir/file.txt" \
  --button Help --button-rect 60,0,60,20 --button-text "$dir/help.txt" || exit 1

# The window's content starts at 0,43 below the screen's menu bar and the title bar: a
# click at row 129 is at its row 86, card row 110 under a 24-row scroll and 86 without.
# No two clicks in a row fall on one place, which would make a double click.
# Each step: its keys or clicks, and then the log has that many lines.
steps=(
  "click 30 129" 3
  "key f1" 5
  "click 44 129" 6
  "click 200 51" 7
  "key f2" 9
  "click 58 129" 10
  "key f3" 12
  "click 72 129" 13
  "key f4" 15
  "click 86 129" 16
  "key f5" 18
  "click 100 129" 19
  "key f6" 21
  "key f7" 25
  "key f9" 29
  "key f10" 33
  "key f8" 37
)
events="after 0.8 snap $dir/shown.png"
for ((i = 0; i < ${#steps[@]}; i += 2)); do
  events+=$'\n'"after 0.2 ${steps[i]}"
  [ "${steps[i]}" = "key f1" ] && events+=$'\n'"after 0.3 snap $dir/hidden.png"
done
# The end waits for the effects of the last step, however long they take.
printf '%s\nafter 0.3 quit-when-idle\n' "$events" >"$dir/hide.events"
HXLOG="$dir/log" HXEVENTS="$dir/hide.events" timeout 120 "$hx" "$dir/hide.hx" \
  || { echo "the headless run failed"; exit 1; }

# The card is 300 high throughout. Hidden, the window is too; shown, moved down to end at
# row 34, or made to end at 40, it hides that many rows. The group fits itself to its
# buttons again each time its card opens.
expected="resize 300,276 stack 0,22,300,298 card 0,0,300,300 scroll 24
open stack 0,43,300,319 card 0,0,300,300 scroll 24
up One 30,110 stack 0,43,300,319 card 0,0,300,300 scroll 24
resize 300,300 stack 0,43,300,343 card 0,0,300,300 scroll 0
f1 stack 0,43,300,343 card 0,0,300,300 scroll 0
up One 44,86 stack 0,43,300,343 card 0,0,300,300 scroll 0
up Stripe 200,8 stack 0,43,300,343 card 0,0,300,300 scroll 0
resize 300,276 stack 0,43,300,319 card 0,0,300,300 scroll 24
f2 stack 0,43,300,319 card 0,0,300,300 scroll 24
up One 58,110 stack 0,43,300,319 card 0,0,300,300 scroll 24
resize 300,266 stack 0,43,300,309 card 0,0,300,300 scroll 34
f3 stack 0,43,300,309 card 0,0,300,300 scroll 34
up One 72,120 stack 0,43,300,309 card 0,0,300,300 scroll 34
resize 300,260 stack 0,43,300,303 card 0,0,300,300 scroll 40
f4 stack 0,43,300,303 card 0,0,300,300 scroll 40
up One 86,126 stack 0,43,300,303 card 0,0,300,300 scroll 40
resize 300,300 stack 0,43,300,343 card 0,0,300,300 scroll 0
f5 stack 0,43,300,343 card 0,0,300,300 scroll 0
up Two 100,86 stack 0,43,300,343 card 0,0,300,300 scroll 0
resize 300,276 stack 0,43,300,319 card 0,0,300,300 scroll 24
f6 stack 0,43,300,319 card 0,0,300,300 scroll 24
resize 300,300 stack 0,43,300,343 card 0,0,300,300 scroll 0
locked stack 0,43,300,343 card 0,0,300,300 scroll 0
resize 300,276 stack 0,43,300,319 card 0,0,300,300 scroll 24
f7 stack 0,43,300,319 card 0,0,300,300 scroll 24
resize 300,300 stack 0,43,300,343 card 0,0,300,300 scroll 0
no menu bar stack 0,43,300,343 card 0,0,300,300 scroll 0
resize 300,276 stack 0,43,300,319 card 0,0,300,300 scroll 24
f9 stack 0,43,300,319 card 0,0,300,300 scroll 24
resize 300,300 stack 0,43,300,343 card 0,0,300,300 scroll 0
removed stack 0,43,300,343 card 0,0,300,300 scroll 0
resize 300,276 stack 0,43,300,319 card 0,0,300,300 scroll 24
f10 stack 0,43,300,319 card 0,0,300,300 scroll 24
resize 300,300 stack 0,43,300,343 card 0,0,300,300 scroll 0
hidden with an effect stack 0,43,300,343 card 0,0,300,300 scroll 0
resize 300,276 stack 0,43,300,319 card 0,0,300,300 scroll 24
f8 stack 0,43,300,319 card 0,0,300,300 scroll 24"
got=$(cat "$dir/log" 2>/dev/null)
if [ "$got" != "$expected" ]; then
  echo "the headless log differs:"
  diff <(echo "$expected") <(echo "$got")
  exit 1
fi

"$py" - "$dir" <<'PY' || exit 1
import sys
from PIL import Image
d = sys.argv[1]
BLUE = (0, 0, 255)
def red(c):
    # Stripe's face, shaded a little below its label.
    return c[0] > 200 and c[1] < 30 and c[2] < 30
failed = []
def check(name, cond, what):
    if not cond:
        failed.append(name + ': ' + what)
def shot(name):
    return Image.open(d + '/' + name + '.png').convert('RGB')
im = shot('shown')
desk = im.getpixel((900, 700))
check('shown', not any(red(c) for _, c in im.crop((0, 43, 300, 319)).getcolors(1 << 20)),
      'Stripe, under the group, shows')
check('shown', im.getpixel((30, 225)) == BLUE and im.getpixel((30, 215)) != BLUE,
      'Go is not scrolled up to row 219')
check('shown', im.getpixel((150, 315)) != desk and im.getpixel((150, 325)) == desk,
      'the window does not end at row 319')
im = shot('hidden')
check('hidden', red(im.getpixel((200, 52))), 'Stripe does not show at the top of the card')
check('hidden', im.getpixel((30, 250)) == BLUE and im.getpixel((30, 240)) != BLUE,
      'Go is not at card row 200')
check('hidden', im.getpixel((150, 339)) != desk and im.getpixel((150, 350)) == desk,
      'the window is not as tall as the card')
for f in failed:
    print(f)
sys.exit(1 if failed else 0)
PY

# The same steps in a real window: the same log, and the X screen shows what the
# headless one showed with the group hidden.
startxserver
rm -f "$dir/log"
export HXLOG="$dir/log"
openwindow "$dir/hide.hx"
lines() { [ "$(wc -l <"$dir/log" 2>/dev/null)" -ge "$1" ]; }
await 60 lines 2 || { echo "the window never opened its card"; cat "$dir/hx.log"; exit 1; }
matches() {
  xwd -root -silent >"$dir/shot.xwd" || return 1
  "$py" "$here/compare_shot.py" "$1" "$dir/shot.xwd" >"$dir/compare.log"
}
for ((i = 0; i < ${#steps[@]}; i += 2)); do
  read -r what a b <<<"${steps[i]}"
  if [ "$what" = click ]; then
    xdotool mousemove "$a" "$b" click 1
  else
    xdotool key "${a^^}"
  fi
  await 60 lines "${steps[i + 1]}" || { echo "no answer to ${steps[i]}"; cat "$dir/log" "$dir/hx.log"; exit 1; }
  if [ "$what $a" = "key f1" ]; then
    # Away from the window, so that no pointer shape differs.
    xdotool mousemove 1000 700
    await 60 matches "$dir/hidden.png" || { echo "the hidden group's window differs:"; cat "$dir/compare.log"; exit 1; }
  fi
done
got=$(cat "$dir/log" 2>/dev/null)
if [ "$got" != "$expected" ]; then
  echo "the window's log differs:"
  diff <(echo "$expected") <(echo "$got")
  exit 1
fi
echo "menu-bar hide test passed"
