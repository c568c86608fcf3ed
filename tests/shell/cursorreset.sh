#!/usr/bin/env bash
# The numbered cursors made from the images of their numbers, in a real window on an X
# server (Xvfb, started here), as the server shows the pointer (read through XFixes,
# cursorimage.py): a stack with an image of id 9 shows it as the I-beam over an unlocked
# field from the start; `reset cursors` after the image changed shows the new picture at
# once, the pointer still over the field; after the image is deleted, `reset cursors`
# brings back the standard I-beam. The arrow over the card (cursor 8, which no image
# replaces here) stays. Shapes are drawn as in lib/pointer.sh ('#' black, 'o' white, '.'
# clear).
set -u
hx=$1
mkstack=$2
# shellcheck source=tests/shell/lib/xserver.sh
. "$(dirname "$0")/lib/xserver.sh"
needtools Xvfb xdotool
# shellcheck source=tests/shell/lib/pointer.sh
. "$(dirname "$0")/lib/pointer.sh"

# The image's pictures; their hot spot 9,5 is 8,4 of the cursor (the same size).
first='................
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
second='################
#..............#
#.oooooooooooo.#
#.o##########o.#
#.o#........#o.#
#.o#.oooooo.#o.#
#.o#.o####o.#o.#
#.o#.o#..#o.#o.#
#.o#.o#..#o.#o.#
#.o#.o####o.#o.#
#.o#.oooooo.#o.#
#.o#........#o.#
#.o##########o.#
#.oooooooooooo.#
#..............#
################'
for picture in first second; do
  printf '%s\n' "${!picture}" >"$dir/$picture.txt"
  "$py" "$here/cursorimage.py" png "$dir/$picture.txt" "$dir/$picture.png" || exit 1
done

# The image's hot spot is set before the engine first makes the cursors, after startUp.
# A command file names a handler that the stack runs.
cat >"$dir/cursors.hxs" <<'SCRIPT'
on startUp
  set the xHot of image id 9 to 9
  set the yHot of image id 9 to 5
end startUp
on openStack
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
on changeImage
  set the text of image id 9 to URL ("binfile:" & $HXTEST_TMP & "/second.png")
  reset cursors
end changeImage
on deleteImage
  delete image id 9
  reset cursors
end deleteImage
SCRIPT
"$mkstack" "$dir/cursors.hx" --name Cursors --size 500,400 --script "$dir/cursors.hxs" \
  --card One --field Notes --field-rect 20,20,200,80 \
  --image Beam --image-id 9 --image-rect 300,200,16,16 --image-kept "$dir/first.png" || exit 1

startxserver
export HXTEST_TMP="$dir"
openwindow "$dir/cursors.hx"

run() {
  echo "$1" >"$dir/mark.cmd"
  await 60 test ! -e "$dir/mark.cmd" || { echo "$1 never ran"; cat "$dir/hx.log"; exit 1; }
}

# The card lies at 0,22 on the screen, the field at 20,42 to 220,122.
xdotool mousemove 400 300
expect "over the card" "$arrow"
xdotool mousemove 100 80
expect "over the field, the image of id 9 the I-beam" "hot 8,4
$first"
run changeImage
expect "the image changed and the cursors reset, the pointer kept there" "hot 8,4
$second"
xdotool mousemove 400 300
expect "over the card again" "$arrow"
run deleteImage
xdotool mousemove 100 80
expect "the image deleted and the cursors reset" "$ibeam"
echo "cursor reset test passed"
