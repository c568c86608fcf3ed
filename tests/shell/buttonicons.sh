#!/usr/bin/env bash
# Button icons from images, headless through an event script: the button shows the image
# each state names (icon at rest, hilitedIcon while pressed, visitedIcon as soon as it was
# clicked, armedIcon while an autoArm button is armed, disabledIcon while disabled; the
# last, since a disabled button that has the keyboard focus takes no keys), falls back to
# icon where a state names none, takes an image by its name, and with a right-aligned label
# moves the icon to its left. The snapshots are read back with netpbm.
set -u
hx=$1
mkstack=$2
command -v pngtopnm >/dev/null || { echo "missing pngtopnm (scripts/install-deps.sh --test installs it)"; exit 1; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

cat >"$dir/icons.hxs" <<'SCRIPT'
on startUp
  toplevel me
  makeIcon "Rest", 255, 0, 0
  makeIcon "Pressed", 0, 0, 255
  makeIcon "Visited", 255, 255, 0
  makeIcon "Disabled", 128, 128, 128
  makeIcon "Armed", 0, 255, 0
  set the showName of button "Icons" to false
  set the icon of button "Icons" to "Rest"
  set the hilitedIcon of button "Icons" to the id of image "Pressed"
  set the visitedIcon of button "Icons" to the id of image "Visited"
  set the disabledIcon of button "Icons" to the id of image "Disabled"
end startUp

-- A hidden 16 by 16 image of one colour.
on makeIcon n, r, g, b
  create image n
  set the rect of image n to 200, 150, 216, 166
  put numToChar(0) & numToChar(r) & numToChar(g) & numToChar(b) into p
  repeat 256
    put p after d
  end repeat
  set the imageData of image n to d
  hide image n
end makeIcon

on functionKey n
  switch n
  case 5
    set the disabled of button "Icons" to true
    break
  case 6
    set the visitedIcon of button "Icons" to 0
    break
  case 7
    set the showName of button "Icons" to true
    set the label of button "Icons" to "Go"
    set the textAlign of button "Icons" to "right"
    break
  case 8
    set the textAlign of button "Icons" to "center"
    set the showName of button "Icons" to false
    set the armedIcon of button "Icons" to "Armed"
    set the autoArm of button "Icons" to true
    break
  end switch
end functionKey
SCRIPT
"$mkstack" "$dir/icons.hx" --name Icons --script "$dir/icons.hxs" --card One \
  --button Icons --button-rect 40,40,100,40 || exit 1

# The card starts at 0,22 on the screen: the button's middle is at 90,82.
cat >"$dir/icons.events" <<EVENTS
after 0.8 snap $dir/rest.png
after 0.1 down 90 82
after 0.3 snap $dir/pressed.png
after 0.1 up 90 82
after 0.3 snap $dir/visited.png
after 0.1 key f6
after 0.3 snap $dir/fallback.png
after 0.1 key f7
after 0.3 snap $dir/right.png
after 0.1 key f8
after 0.1 move 300 300
after 0.2 move 90 82
after 0.3 snap $dir/armed.png
after 0.1 key f5
after 0.3 snap $dir/disabled.png
after 0.1 quit
EVENTS
HXEVENTS="$dir/icons.events" timeout 40 "$hx" "$dir/icons.hx" || { echo "the run failed"; exit 1; }

pixel() {
  pngtopnm "$1" | pamcut -left "$2" -top "$3" -width 1 -height 1 | pamtable | tr -s ' ' | sed 's/^ //'
}
failed=0
check() {
  got=$(pixel "$dir/$1.png" "$2" "$3")
  if [ "$got" != "$4" ]; then
    echo "$1 at $2,$3: expected [$4], got [$got]"
    failed=1
  fi
}
check rest 90 82 "255 0 0"
check pressed 90 82 "0 0 255"
check visited 90 82 "255 255 0"
check disabled 90 82 "128 128 128"
check fallback 90 82 "255 0 0"
# Right-aligned: the icon's middle at the left edge plus the left margin (4) and 8.
check right 52 82 "255 0 0"
check right 90 82 "$(pixel "$dir/rest.png" 30 82)"
check armed 90 82 "0 255 0"
[ $failed -eq 0 ] || exit 1
echo "button icon test passed"
