#!/usr/bin/env bash
# Clicking through a small stack: headless, an event script clicks on the cards, whose
# stack script goes to the next card or, on the left, the previous one; the card messages
# come in order and each snapshot shows the card it should. Then the same clicks go to the
# stack in a real window on an X server (Xvfb, started here), which sends the same messages
# and shows, pixel for pixel, what the headless screen showed at each step.
set -u
hx=$1
mkstack=$2
# shellcheck source=tests/shell/lib/xserver.sh
. "$(dirname "$0")/lib/xserver.sh"
needtools Xvfb xdotool xwd python3

cat > "$dir/nav.hxs" <<'SCRIPT'
on openStack
  set the backColor of card 1 to "red"
  set the backColor of card 2 to "green"
  set the backColor of card 3 to "blue"
end openStack
on openCard
  log "openCard" && the short name of this card
end openCard
on closeCard
  log "closeCard" && the short name of this card
end closeCard
on mouseUp
  log "mouseUp" && the clickLoc
  if the clickH < 100 then go previous
  else go next
end mouseUp
on log what
  put what & return after URL ("file:" & $HXLOG)
end log
SCRIPT
"$mkstack" "$dir/nav.hx" --name Clicks --script "$dir/nav.hxs" --card One --card Two --card Three || exit 1

# What the clicks must send: a click on the right goes on, wrapping; one on the left goes
# back; closing the stack at the end closes its card.
cat > "$dir/expected" <<'LOG'
openCard One
mouseUp 200,178
closeCard One
openCard Two
mouseUp 200,178
closeCard Two
openCard Three
mouseUp 200,178
closeCard Three
openCard One
mouseUp 50,178
closeCard One
openCard Three
closeCard Three
LOG
# The clicks, at the screen's coordinates, with the snapshot after each.
clicks=("200 200" "200 200" "200 200" "50 200")
names=(one two three again back)
colours=("255,0,0" "0,255,0" "0,0,255" "255,0,0" "0,0,255")

{
  echo "after 0.3 snap $dir/${names[0]}.png"
  for i in "${!clicks[@]}"; do
    echo "click ${clicks[$i]}"
    echo "after 0.3 snap $dir/${names[$((i + 1))]}.png"
  done
  echo "quit"
} > "$dir/nav.events"
HXLOG="$dir/headless.log" HXEVENTS="$dir/nav.events" timeout 120 "$hx" "$dir/nav.hx" || { echo "headless run failed"; exit 1; }
diff -u "$dir/expected" "$dir/headless.log" || { echo "headless card messages differ"; exit 1; }
for i in "${!names[@]}"; do
  got=$(python3 -c "
import sys; sys.path.insert(0, '$here')
from compare_shot import readpng
w, h, rows = readpng('$dir/${names[$i]}.png')
print('%d,%d,%d' % rows[100][100])")
  [ "$got" = "${colours[$i]}" ] || { echo "snapshot ${names[$i]} shows $got, not ${colours[$i]}"; exit 1; }
done
cmp -s "$dir/one.png" "$dir/again.png" || { echo "card One looks different the second time"; exit 1; }
cmp -s "$dir/three.png" "$dir/back.png" || { echo "card Three looks different the second time"; exit 1; }

# The X server, on the first free display.
startxserver

HXLOG="$dir/window.log" timeout 300 "$hx" "$dir/nav.hx" >"$dir/hx.log" 2>&1 &
hxpid=$!
timeout 60 xdotool search --sync --name Halvorix >/dev/null || { echo "no window"; cat "$dir/hx.log"; exit 1; }
# Waits until the log has n lines.
haslines() { [ -f "$dir/window.log" ] && [ "$(wc -l < "$dir/window.log")" -ge "$1" ]; }
waitlog() {
  await 60 haslines "$1" && return 0
  echo "the window sent $(cat "$dir/window.log" 2>/dev/null)"
  return 1
}
# Compares the X screen with a headless snapshot.
# On a loaded machine the redraw can come after the log line: look again for a while.
matches() {
  xwd -root -silent >"$dir/$1.xwd" || return 1
  python3 "$here/compare_shot.py" "$dir/$1.png" "$dir/$1.xwd" >"$dir/compare.log"
}
shot() {
  await 60 matches "$1" && return 0
  echo "the window differs from the headless $1:"
  cat "$dir/compare.log"
  return 1
}
waitlog 1 || exit 1
shot "${names[0]}" || exit 1
lines=(4 7 10 13)
for i in "${!clicks[@]}"; do
  # shellcheck disable=SC2086
  xdotool mousemove ${clicks[$i]} click 1
  waitlog "${lines[$i]}" || exit 1
  shot "${names[$((i + 1))]}" || exit 1
done
# The close box closes the only stack, which ends the engine.
xdotool mousemove 13 10 click 1
wait "$hxpid"
status=$?
hxpid=""
[ "$status" -eq 0 ] || { echo "exit status $status"; cat "$dir/hx.log"; exit 1; }
diff -u "$dir/expected" "$dir/window.log" || { echo "window card messages differ"; exit 1; }
echo "navigation test passed"
