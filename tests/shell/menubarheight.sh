#!/usr/bin/env bash
# A stack with a menu-bar group keeps its card's height, headless through an event
# script: closed and opened again in another mode (toplevel, palette, modeless, "go in a
# new window"), opened in another mode while it is open, with its window made again
# (destroyWindow, new decorations) or taken by another stack, and saved. While a group is
# edited on its own the window keeps its scroll; a resizeStack handler that moves the
# group, a cut, a paste and a delete of it move the scroll at once. A group whose bottom
# reaches the card's height or beyond leaves the window one row and the card its height,
# also once the group is back and in the saved file; the scroll is the group's bottom
# throughout. Each saved stack is read back by a second run.
set -u
hx=$1
mkstack=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

cat >"$dir/tall.hxs" <<'SCRIPT'
on startUp
  tell "start"
  repeat for each item m in "palette,toplevel,modeless,palette,modeless,toplevel"
    close this stack
    do m && "me"
    tell m
  end repeat
  close this stack
  go this stack in new window
  tell "new window"
  -- Another mode while open: closed and opened again without a close first.
  palette me
  tell "palette while open"
  toplevel me
  tell "toplevel while open"
  set the decorations of me to "title"
  tell "decorations"
  save this stack
  tell "saved"
  -- A substack whose window goes at each close.
  set the destroyWindow of stack "Sub" to true
  repeat for each item m in "toplevel,palette,toplevel"
    do m && quote & "Sub" & quote
    tell m && "sub" && the rect of stack "Sub" && the rect of card 1 of stack "Sub"
    close stack "Sub"
    tell "closed sub" && the rect of stack "Sub"
  end repeat
  -- A stack that takes the window leaves the other as tall as its card.
  toplevel "Sub"
  go stack "Other" in window "Sub"
  tell "taken" && the rect of stack "Sub" && the mode of stack "Sub"
  toplevel "Sub"
  tell "sub again" && the rect of stack "Sub" && the rect of card 1 of stack "Sub"
  close stack "Sub"
  close stack "Other"
  -- A group edited on its own has a card of its own: the window keeps its scroll.
  toplevel "Sub"
  start editing bg "Bar" of stack "Sub"
  tell "editing" && subrects()
  stop editing
  tell "stopped" && subrects()
  -- A resizeStack handler that moves the group gets its window at once.
  set the moveBar of stack "Sub" to true
  set the height of stack "Sub" to 100
  tell "resized" && subrects()
  -- Taken off the card and put back, by script and through the clipboard.
  set the defaultStack to "Sub"
  cut bg "Bar"
  tell "cut" && subrects()
  paste
  tell "pasted" && subrects()
  delete bg "Bar"
  tell "deleted" && subrects()
  set the defaultStack to "Tall"
  close stack "Sub"
  -- A group that reaches the card's bottom, on a card 200 high.
  toplevel "Short"
  tell "short" && lowrects()
  repeat for each item b in "200,500,32767,199,36"
    set the rect of bg "Bar" of stack "Short" to 0,0,300,b
    tell b && lowrects()
  end repeat
  save stack "Short"
  tell "saved short" && lowrects()
  set the rect of bg "Bar" of stack "Short" to 0,0,300,900
  close stack "Short"
  toplevel "Short"
  tell "reopened short" && lowrects()
  set the rect of bg "Bar" of stack "Short" to 0,0,300,36
  tell "back" && lowrects()
  quit
end startUp
function subrects
  return the rect of stack "Sub" && the rect of card 1 of stack "Sub" \
      && the scroll of stack "Sub"
end subrects
function lowrects
  return the rect of stack "Short" && the rect of card 1 of stack "Short" \
      && the scroll of stack "Short"
end lowrects
on tell what
  global told
  put what && the rect of stack "Tall" && the rect of card 1 of stack "Tall" \
      && the scroll of stack "Tall" & return after told
  put told into URL ("file:" & $HXLOG)
end tell
SCRIPT
cat >"$dir/other.hxs" <<'SCRIPT'
on openStack
end openStack
SCRIPT
cat >"$dir/sub.hxs" <<'SCRIPT'
on resizeStack
  if the moveBar of me then
    set the moveBar of me to false
    set the rect of bg "Bar" to 0,0,68,50
    tell "in resizeStack" && subrects()
  end if
end resizeStack
SCRIPT
printf 'Open\n' >"$dir/file.txt"
# Each group fits itself to its button: 0,0 to 68,36, so the window hides 36 rows.
bar=(--menubar Bar --background Bar --button File --button-rect 4,4,60,28 --button-text "$dir/file.txt")
"$mkstack" "$dir/tall.hx" --name Tall --size 300,300 --script "$dir/tall.hxs" --card One "${bar[@]}" \
  --substack Sub --size 200,150 --script "$dir/sub.hxs" --card S "${bar[@]}" \
  --substack Other --size 120,100 --script "$dir/other.hxs" --card O \
  --substack Short --size 300,200 --card Low "${bar[@]}" || exit 1
printf 'after 120 quit\n' >"$dir/wait.events"
HXLOG="$dir/log" HXEVENTS="$dir/wait.events" timeout 150 "$hx" "$dir/tall.hx" \
  || { echo "the run failed"; cat "$dir/log" 2>/dev/null; exit 1; }

# The window is 36 rows shorter than the card in every mode; a closed stack whose window
# went, or was taken ("taken"), is as tall as its card. Reopened, Short's group fits
# itself to its button again.
expected="start 0,0,300,300 0,0,0,0 0
palette 0,13,300,277 0,0,300,300 36
toplevel 0,22,300,286 0,0,300,300 36
modeless 0,22,300,286 0,0,300,300 36
palette 0,22,300,286 0,0,300,300 36
modeless 0,22,300,286 0,0,300,300 36
toplevel 0,22,300,286 0,0,300,300 36
new window 0,22,300,286 0,0,300,300 36
palette while open 0,22,300,286 0,0,300,300 36
toplevel while open 0,22,300,286 0,0,300,300 36
decorations 0,22,300,286 0,0,300,300 36
saved 0,22,300,286 0,0,300,300 36
toplevel sub 0,22,200,136 0,0,200,150 0,22,300,286 0,0,300,300 36
closed sub 0,22,200,172 0,22,300,286 0,0,300,300 36
palette sub 0,22,200,136 0,0,200,150 0,22,300,286 0,0,300,300 36
closed sub 0,22,200,172 0,22,300,286 0,0,300,300 36
toplevel sub 0,22,200,136 0,0,200,150 0,22,300,286 0,0,300,300 36
closed sub 0,22,200,172 0,22,300,286 0,0,300,300 36
taken 0,22,200,172 0 0,22,300,286 0,0,300,300 36
sub again 0,22,200,136 0,0,200,150 0,22,300,286 0,0,300,300 36
editing 0,22,200,136 0,0,200,150 0 0,22,300,286 0,0,300,300 36
stopped 0,22,200,136 0,0,200,150 36 0,22,300,286 0,0,300,300 36
in resizeStack 0,29,200,129 0,0,200,136 50 0,22,300,286 0,0,300,300 36
resized 0,29,200,115 0,0,200,136 50 0,22,300,286 0,0,300,300 36
cut 0,29,200,165 0,0,200,136 0 0,22,300,286 0,0,300,300 36
pasted 0,29,200,129 0,0,200,136 36 0,22,300,286 0,0,300,300 36
deleted 0,29,200,165 0,0,200,136 0 0,22,300,286 0,0,300,300 36
short 0,22,300,186 0,0,300,200 36 0,22,300,286 0,0,300,300 36
200 0,22,300,23 0,0,300,200 200 0,22,300,286 0,0,300,300 36
500 0,22,300,23 0,0,300,200 500 0,22,300,286 0,0,300,300 36
32767 0,22,300,23 0,0,300,200 32767 0,22,300,286 0,0,300,300 36
199 0,22,300,23 0,0,300,200 199 0,22,300,286 0,0,300,300 36
36 0,22,300,186 0,0,300,200 36 0,22,300,286 0,0,300,300 36
saved short 0,22,300,186 0,0,300,200 36 0,22,300,286 0,0,300,300 36
reopened short 0,22,300,186 0,0,300,200 36 0,22,300,286 0,0,300,300 36
back 0,22,300,186 0,0,300,200 36 0,22,300,286 0,0,300,300 36"
got=$(cat "$dir/log" 2>/dev/null)
if [ "$got" != "$expected" ]; then
  echo "the log differs:"
  diff <(echo "$expected") <(echo "$got")
  exit 1
fi

# The saved stacks are as tall as their cards, read back without opening them: Tall as
# it was, Sub's card made 136 high by its new height, Short with its group back at
# 0,0,300,36 when the file was last saved.
cat >"$dir/read.hxs" <<'SCRIPT'
on startUp
  repeat for each item s in "Tall,Sub,Short"
    put s && the rect of stack s of stack $HXSTACK
  end repeat
end startUp
SCRIPT
saved=$(HXSTACK="$dir/tall.hx" "$hx" -u "$dir/read.hxs")
want="Tall 0,22,300,322
Sub 0,29,200,165
Short 0,22,300,222"
[ "$saved" = "$want" ] || { echo "saved:"; diff <(echo "$want") <(echo "$saved"); exit 1; }
echo "menu-bar height test passed"
