#!/usr/bin/env bash
# Tool tips over buttons, headless through an event script: resting on a button with a
# toolTip shows it after the delay in a light yellow box with a black border just below the
# mouse, as high as the font's ascent and descent and 3 more; a new text for the button
# under the mouse shows at once and wider; a button without a tip, a press, five seconds
# without a move and a delay of 0 show none. The snapshots are read back with netpbm.
set -u
hx=$1
mkstack=$2
command -v pngtopnm >/dev/null || { echo "missing pngtopnm (scripts/install-deps.sh --test installs it)"; exit 1; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

cat >"$dir/tips.hxs" <<'SCRIPT'
on startUp
  toplevel me
  set the toolTip of button "Save" to "Saves the file"
  set the toolTip of button "Other" to "Another tip"
end startUp
on functionKey n
  if n is 5 then set the toolTipDelay to 0
end functionKey
-- The wheel reaches the button under the mouse as a key, without closing the tip.
on rawKeyDown
  if the short name of the target is "Save" then
    set the toolTip of button "Save" to "Saves every file there is, at once"
  end if
  pass rawKeyDown
end rawKeyDown
SCRIPT
"$mkstack" "$dir/tips.hx" --name Tips --script "$dir/tips.hxs" --card One \
  --button Save --button-rect 40,40,100,24 --button Plain --button-rect 150,40,100,24 \
  --button Other --button-rect 40,100,100,24 || exit 1

# The card starts at 0,22 on the screen: Save spans 40-140 by 62-86.
cat >"$dir/tips.events" <<EVENTS
after 0.5 move 80 70
after 0.1 move 83 72
after 1.0 snap $dir/rest.png
after 0.1 wheel 1
after 0.4 snap $dir/newtext.png
after 0.1 move 200 72
after 1.0 snap $dir/notip.png
after 0.1 move 83 132
after 1.0 snap $dir/other.png
after 0.1 down 83 132
after 0.3 snap $dir/pressed.png
after 0.1 up
after 0.1 move 83 72
after 1.0 snap $dir/again.png
after 5.5 snap $dir/later.png
after 0.1 key f5
after 0.1 move 200 72
after 0.2 move 83 72
after 1.0 snap $dir/nodelay.png
after 0.1 quit
EVENTS
HXEVENTS="$dir/tips.events" timeout 40 "$hx" "$dir/tips.hx" || { echo "the run failed"; exit 1; }

# The box of the tip's light yellow pixels: left top right bottom, or "none".
tipbox() {
  pngtopnm "$1" | python3 -c '
import sys
data = sys.stdin.buffer.read()
fields, pos = [], 0
while len(fields) < 4:
    while data[pos:pos + 1].isspace():
        pos += 1
    end = pos
    while not data[end:end + 1].isspace():
        end += 1
    fields.append(data[pos:end])
    pos = end
pos += 1
w, h = int(fields[1]), int(fields[2])
xs, ys = [], []
for y in range(h):
    row = data[pos + y * w * 3:pos + (y + 1) * w * 3]
    for x in range(w):
        if row[x * 3:x * 3 + 3] == b"\xff\xff\xcf":
            xs.append(x)
            ys.append(y)
print("%d %d %d %d" % (min(xs), min(ys), max(xs), max(ys)) if xs else "none")
'
}
pixel() {
  pngtopnm "$1" | pamcut -left "$2" -top "$3" -width 1 -height 1 | pamtable | tr -s ' ' | sed 's/^ //'
}

failed=0
check() {
  if [ "$2" != "$3" ]; then
    echo "$1: expected [$3], got [$2]"
    failed=1
  fi
}

read -r l t r b _ <<<"$(tipbox "$dir/rest.png") - - -"
# Inside the 1-pixel border, from x 84 and y 72 + 16 + 1; the 9-point font lays out 8 or
# 9 up (9 when the face is taller than its size) and 2 down, and the box is 3 higher.
check "rest: the tip's inside starts" "$l $t" "84 89"
case $((b - t + 1)) in 11|12) ;; *) echo "rest: the tip's inside is $((b - t + 1)) high"; failed=1 ;; esac
check "rest: its border" "$(pixel "$dir/rest.png" 83 88)" "0 0 0"
[ "$b" != - ] && check "rest: its border below" "$(pixel "$dir/rest.png" "$l" $((b + 1)))" "0 0 0"
wide=$((r - l))
read -r l2 t2 r2 b2 _ <<<"$(tipbox "$dir/newtext.png") - - -"
check "new text: at the same place" "$l2 $t2 $b2" "$l $t $b"
[ "$r2" != - ] && [ "$((r2 - l2))" -gt "$wide" ] || { echo "new text: not wider ($((r2 - l2)) against $wide)"; failed=1; }
check "a button without a tip" "$(tipbox "$dir/notip.png")" "none"
read -r l3 t3 _ _ _ <<<"$(tipbox "$dir/other.png") - - -"
check "another button's tip" "$l3 $t3" "84 149"
check "a press closes the tip" "$(tipbox "$dir/pressed.png")" "none"
[ "$(tipbox "$dir/again.png")" != none ] || { echo "resting again shows no tip"; failed=1; }
check "five seconds without a move" "$(tipbox "$dir/later.png")" "none"
check "a delay of 0" "$(tipbox "$dir/nodelay.png")" "none"
[ $failed -eq 0 ] || exit 1
echo "tool tip test passed"
