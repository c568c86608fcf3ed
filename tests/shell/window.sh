#!/usr/bin/env bash
# A stack shown in a real window on an X server (Xvfb, started here): a click given through
# the X server reaches the stack's handler, the window then shows what the same click shows
# headless (read back from the X server and compared pixel for pixel), and a click in the
# close box closes the stack, which ends the engine.
set -u
hx=$1
mkstack=$2
# shellcheck source=tests/shell/lib/xserver.sh
. "$(dirname "$0")/lib/xserver.sh"
needtools Xvfb xdotool xwd python3

# The stack: a click paints the backdrop red and leaves a mark with where it fell.
cat > "$dir/win.hxs" <<'SCRIPT'
on mouseUp
  set the backdrop to "red"
  put "clicked" && the clickLoc into URL ("file:" & $HXMARK)
end mouseUp
on openStack
  send "ready" to me in 1 tick
end openStack
on ready
  put "ready" into URL ("file:" & $HXMARK & ".ready")
end ready
SCRIPT
"$mkstack" "$dir/win.hx" --name Window --script "$dir/win.hxs" --card One || exit 1

# Headless: the same click from an event script, and the screen then.
cat > "$dir/win.events" <<EVENTS
after 0.3 click 200 200
after 0.3 snap $dir/headless.png
quit
EVENTS
HXMARK="$dir/mark" HXEVENTS="$dir/win.events" timeout 30 "$hx" "$dir/win.hx" || { echo "headless run failed"; exit 1; }
[ "$(cat "$dir/mark")" = "clicked 200,178" ] || { echo "headless click: $(cat "$dir/mark")"; exit 1; }
rm -f "$dir/mark" "$dir/mark.ready"

# The X server, on the first free display.
startxserver

openwindow "$dir/win.hx"
xdotool mousemove 200 200 click 1
await 60 test -s "$dir/mark"
[ "$(cat "$dir/mark" 2>/dev/null)" = "clicked 200,178" ] || { echo "the click did not arrive"; cat "$dir/hx.log"; exit 1; }
# The screen may show the click late on a loaded machine: read it until it matches.
matches() {
  xwd -root -silent >"$dir/window.xwd" || return 1
  python3 "$here/compare_shot.py" "$dir/headless.png" "$dir/window.xwd" >"$dir/compare.log"
}
await 60 matches || { cat "$dir/compare.log"; exit 1; }

# The close box closes the only stack: the engine ends by itself, cleanly.
xdotool mousemove 13 10 click 1
wait "$hxpid"
status=$?
hxpid=""
[ "$status" -eq 0 ] || { echo "exit status $status"; cat "$dir/hx.log"; exit 1; }
echo "window test passed"
