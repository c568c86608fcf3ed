#!/usr/bin/env bash
# The pointer in a real window on an X server (Xvfb, started here), as the server shows it
# (read through XFixes, cursorimage.py): the arrow over a card in the browse tool, the
# I-beam over an unlocked field, hidden while typing there and back at the next move; the
# watch that `set the cursor to watch` shows while its handler runs, and the busy cursor;
# a cursor made from an image, with its hot spot scaled to the 16 by 16 cursor; a locked
# cross that outlasts its handler, with the arrow over the title bar; the arrow again once
# unlocked. Each shape below is drawn from the standard cursors' 16 by 16 images, masks and
# hot spots ('#' black, 'o' white, '.' clear).
set -u
hx=$1
mkstack=$2
# shellcheck source=tests/shell/lib/xserver.sh
. "$(dirname "$0")/lib/xserver.sh"
needtools Xvfb xdotool
# shellcheck source=tests/shell/lib/pointer.sh
. "$(dirname "$0")/lib/pointer.sh"

cross='hot 5,5
.....#..........
.....#..........
.....#..........
.....#..........
.....#..........
###########.....
.....#..........
.....#..........
.....#..........
.....#..........
.....#..........
................
................
................
................
................'
watch='hot 8,8
..######........
..######........
..######........
..######........
.#oooooo#.......
#oooo#ooo#......
#oooo#ooo#......
#oooo#ooo##.....
#oo###ooo##.....
#oooooooo#......
#oooooooo#......
.#oooooo#.......
..######........
..######........
..######........
..######........'
hidden='hot 0,0
................
................
................
................
................
................
................
................
................
................
................
................
................
................
................
................'
# The image's own pixels; its hot spot 9,5 is 8,4 of the cursor (the same size).
picture='................
.######.........
.#oooo#.........
.#oooo#.........
.#oooo#.........
.######.........
................
........##......
.......#..#.....
......#....#....
.....#......#...
....#oooooooo#..
...############.
................
..oooo..........
..oooo..........'
printf '%s\n' "$picture" >"$dir/picture.txt"
"$py" "$here/cursorimage.py" png "$dir/picture.txt" "$dir/picture.png" || exit 1
fromimage="hot 8,4
$picture"

# A command file names a handler that the stack runs; a held cursor lasts until the test
# lets its handler end.
cat > "$dir/pointer.hxs" <<'SCRIPT'
on openStack
  create image "Pointer"
  set the rect of image "Pointer" to 300,200,316,216
  set the text of image "Pointer" to URL ("binfile:" & $HXTEST_TMP & "/picture.png")
  set the xHot of image "Pointer" to 9
  set the yHot of image "Pointer" to 5
  send "ready" to me in 1 tick
end openStack
on ready
  put "ready" into URL ("file:" & $HXMARK & ".ready")
  poll
end ready
on poll
  put $HXMARK & ".cmd" into tFile
  if there is a file tFile then
    put line 1 of URL ("file:" & tFile) into tCommand
    delete file tFile
    send tCommand to me
  end if
  send "poll" to me in 2 ticks
end poll
on hold
  put "held" into URL ("file:" & $HXMARK & ".held")
  repeat until there is a file ($HXMARK & ".release")
    wait 2 ticks
  end repeat
  delete file ($HXMARK & ".release")
  delete file ($HXMARK & ".held")
end hold
on holdWatch
  set the cursor to watch
  hold
end holdWatch
on holdBusy
  set the cursor to busy
  hold
end holdBusy
on holdImage
  set the cursor to the id of image "Pointer"
  hold
end holdImage
on lockCross
  set the lockCursor to true
  set the cursor to cross
  put "locked" into URL ("file:" & $HXMARK & ".locked")
end lockCross
on unlockCursor
  set the lockCursor to false
  set the cursor to hand
end unlockCursor
SCRIPT
"$mkstack" "$dir/pointer.hx" --name Pointer --size 500,400 --script "$dir/pointer.hxs" --card One \
  --field Notes --field-rect 20,20,200,80 || exit 1

startxserver
export HXTEST_TMP="$dir"
openwindow "$dir/pointer.hx"

# Runs a handler of the stack; a held one is running when this returns.
run() {
  echo "$1" >"$dir/mark.cmd"
  case $1 in
    hold*) await 60 test -e "$dir/mark.held" || { echo "$1 never ran"; cat "$dir/hx.log"; exit 1; } ;;
    *) await 60 test ! -e "$dir/mark.cmd" || { echo "$1 never ran"; cat "$dir/hx.log"; exit 1; } ;;
  esac
}
release() {
  touch "$dir/mark.release"
  await 60 test ! -e "$dir/mark.held" || { echo "the held handler never ended"; exit 1; }
}

# The card lies at 0,22 on the screen, the field at 20,42 to 220,122.
xdotool mousemove 400 300
expect "over the card" "$arrow"
xdotool mousemove 100 80
expect "over the unlocked field" "$ibeam"
# A key typed there hides the pointer until it moves.
xdotool click 1
xdotool type x
expect "while typing" "$hidden"
xdotool mousemove 101 80
expect "moved after typing" "$ibeam"
xdotool mousemove 400 300
expect "back over the card" "$arrow"

run holdWatch
expect "set the cursor to watch" "$watch"
release
expect "once the handler that set the watch ended" "$arrow"
run holdBusy
expect "set the cursor to busy" "$watch"
release
run holdImage
expect "set the cursor to an image's id" "$fromimage"
release
expect "once the handler that set the image's cursor ended" "$arrow"

run lockCross
await 60 test -e "$dir/mark.locked" || { echo "lockCross never ran"; exit 1; }
expect "locked to the cross" "$cross"
xdotool mousemove 100 80
expect "locked, over the field" "$cross"
xdotool mousemove 200 10
expect "over the title bar" "$arrow"
xdotool mousemove 400 300
expect "locked, back over the card" "$cross"
run unlockCursor
expect "unlocked" "$arrow"
echo "pointer test passed"
