#!/usr/bin/env bash
# The menu bar and a dialog in a real window on an X server (Xvfb, started here): a press
# in the menu bar through the X server opens the menu, which shows as the same press shows
# it headless (read back from the X server and compared pixel for pixel); releasing on an
# item reaches the button as menuPick; a click on the title leaves the menu open until
# Escape or a click on an item; the item that asks opens the answer dialog, which
# also shows as headless, and Return in it answers with the default button.
set -u
hx=$1
mkstack=$2
# shellcheck source=tests/shell/lib/xserver.sh
. "$(dirname "$0")/lib/xserver.sh"
needtools Xvfb xdotool xwd python3

cat > "$dir/menus.hxs" <<'SCRIPT'
on menuPick choice
  if choice is "Greet" then
    answer "Hello" with "Later" or "Thanks"
    put "answered" && it into URL ("file:" & $HXMARK)
    close this stack
  else
    put "picked" && choice into URL ("file:" & $HXMARK)
  end if
end menuPick
on openStack
  send "ready" to me in 1 tick
end openStack
on ready
  put "ready" into URL ("file:" & $HXMARK & ".ready")
end ready
SCRIPT
printf 'Open/O\nGreet\n' >"$dir/file.txt"
# The last button of the bar is its Help menu, at the right end.
printf 'About\n' >"$dir/help.txt"
"$mkstack" "$dir/menus.hx" --name Menus --script "$dir/menus.hxs" --menubar Bar --card One \
  --background Bar --button File --button-rect 0,0,60,20 --button-text "$dir/file.txt" \
  --button Help --button-rect 60,0,60,20 --button-text "$dir/help.txt" || exit 1

# Headless: the same presses from an event script, and the screen with the menu open and
# with the dialog up.
cat > "$dir/menus.events" <<EVENTS
after 0.5 down 90 10
after 0.2 move 90 30
after 0.3 snap $dir/menu.png
after 0.1 up
after 0.3 down 90 10
after 0.2 move 90 48
after 0.1 up
after 1.0 snap $dir/dialog.png
after 0.2 key return
after 1 quit
EVENTS
HXMARK="$dir/mark" HXEVENTS="$dir/menus.events" timeout 30 "$hx" "$dir/menus.hx" \
  || { echo "headless run failed"; exit 1; }
[ "$(cat "$dir/mark")" = "answered Thanks" ] || { echo "headless: $(cat "$dir/mark")"; exit 1; }
rm -f "$dir/mark" "$dir/mark.ready"

# The X screen shows what the snapshot shows: read back until it does, since a loaded
# machine may take a while to draw.
matches() {
  xwd -root -silent >"$dir/shot.xwd" || return 1
  python3 "$here/compare_shot.py" "$1" "$dir/shot.xwd" >"$dir/compare.log"
}
showsas() {
  await 60 matches "$1" || { cat "$dir/compare.log"; return 1; }
}

startxserver

openwindow "$dir/menus.hx"
xdotool mousemove 90 10 mousedown 1
sleep 0.2
xdotool mousemove 90 30
showsas "$dir/menu.png" || { echo "the open menu differs"; exit 1; }
xdotool mouseup 1
await 60 test -s "$dir/mark"
[ "$(cat "$dir/mark" 2>/dev/null)" = "picked Open" ] || { echo "menu: $(cat "$dir/mark" 2>/dev/null)"; cat "$dir/hx.log"; exit 1; }
rm -f "$dir/mark"

# A click on the title leaves the menu open, and Escape closes it: then a click on the
# title opens it again and a click on the item picks it.
xdotool mousemove 90 10 click 1
sleep 0.3
xdotool key Escape
sleep 0.3
xdotool mousemove 90 10 click 1
sleep 0.3
xdotool mousemove 90 30
showsas "$dir/menu.png" || { echo "the menu a click opened differs"; exit 1; }
xdotool click 1
await 60 test -s "$dir/mark"
[ "$(cat "$dir/mark" 2>/dev/null)" = "picked Open" ] || { echo "clicked menu: $(cat "$dir/mark" 2>/dev/null)"; cat "$dir/hx.log"; exit 1; }
rm -f "$dir/mark"

xdotool mousemove 90 10 mousedown 1
sleep 0.2
xdotool mousemove 90 48
sleep 0.2
xdotool mouseup 1
showsas "$dir/dialog.png" || { echo "the dialog differs"; exit 1; }
xdotool key Return
await 60 test -s "$dir/mark"
[ "$(cat "$dir/mark" 2>/dev/null)" = "answered Thanks" ] || { echo "dialog: $(cat "$dir/mark" 2>/dev/null)"; cat "$dir/hx.log"; exit 1; }

# Closing the only stack ends the engine by itself, cleanly.
wait "$hxpid"
status=$?
hxpid=""
[ "$status" -eq 0 ] || { echo "exit status $status"; cat "$dir/hx.log"; exit 1; }
echo "menu and dialog window test passed"
