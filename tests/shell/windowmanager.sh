#!/usr/bin/env bash
# An engine in a real window on an X server (Xvfb, started here) under a window manager
# (twm) that goes away and comes back. The engine goes on in its window, shown and
# answering a click, with no X error and no shutDown, after each of:
# - the window manager ends (SIGTERM) and puts the window back on the root;
# - a new one starts and frames it again;
# - the window manager is killed (SIGKILL) and the server puts the window back;
# - a client that frames the window anew 3000 times, as a window manager that restarts in
#   a loop would: each frame is destroyed just after the window moved in it, so that the
#   engine's handling of that move often asks the server about a frame that is gone, a
#   failed request that Xlib's own handler would end the engine for.
set -u
hx=$1
mkstack=$2
# shellcheck source=tests/shell/lib/xserver.sh
. "$(dirname "$0")/lib/xserver.sh"
needtools Xvfb xdotool twm
py=/usr/bin/python3

cat > "$dir/wm.hxs" <<'SCRIPT'
on openStack
  set the rect of me to 100,100,500,400
  send "ready" to me in 1 tick
end openStack
on ready
  put "ready" into URL ("file:" & $HXMARK & ".ready")
end ready
on mouseUp
  put "alive" into URL ("file:" & $HXMARK & ".alive")
end mouseUp
-- Two checks in quick succession click twice at one place.
on mouseDoubleUp
  mouseUp
end mouseDoubleUp
on shutDown
  put "shutDown" & return after URL ("file:" & $HXMARK & ".down")
end shutDown
SCRIPT
"$mkstack" "$dir/wm.hx" --name Manager --script "$dir/wm.hxs" --card One || exit 1
# twm places a new window where it asks to be, and has only the server's built-in font.
cat > "$dir/twmrc" <<'RC'
RandomPlacement
UsePPosition "on"
TitleFont "fixed"
ResizeFont "fixed"
MenuFont "fixed"
IconFont "fixed"
IconManagerFont "fixed"
RC

fail() { echo "$*"; cat "$dir/hx.log"; exit 1; }
wmpid=""
startwm() {
  LC_ALL=C twm -f "$dir/twmrc" >>"$dir/twm.log" 2>&1 &
  wmpid=$!
}
stopwm() {
  [ -n "$wmpid" ] && kill "$1" "$wmpid" 2>/dev/null
  wait "$wmpid" 2>/dev/null
  wmpid=""
}
framed() { "$py" "$here/lib/reframe.py" Halvorix framed; }
unframed() { ! framed; }
# The engine runs, its window shows and answers a click (a key would go where the window
# manager left the keyboard's focus, which may be nowhere once it has gone).
goeson() {
  kill -0 "$hxpid" 2>/dev/null || fail "$1: the engine ended"
  timeout 30 xdotool search --sync --onlyvisible --name Halvorix >/dev/null \
    || fail "$1: the window no longer shows"
  rm -f "$dir/mark.alive"
  xdotool mousemove 300 250 click 1
  await 60 test -s "$dir/mark.alive" || fail "$1: the window answers no click"
  grep -q "X Error\|XIO" "$dir/hx.log" && fail "$1: Xlib's error"
  [ -e "$dir/mark.down" ] && fail "$1: shutDown was sent"
}

startxserver
startwm
openwindow "$dir/wm.hx"
await 60 framed || fail "twm never framed the window"
goeson "under twm"
stopwm -TERM
await 60 unframed || fail "twm ended and left the window framed"
goeson "after twm ended"
startwm
await 60 framed || fail "a new twm never framed the window"
goeson "under a new twm"
stopwm -KILL
await 60 unframed || fail "the server left the window framed after twm was killed"
goeson "after twm was killed"
"$py" "$here/lib/reframe.py" Halvorix 3000 || fail "the window went while it was framed anew"
goeson "after 3000 frames"
kill "$hxpid"
wait "$hxpid"
hxpid=""
echo "window manager test passed"
