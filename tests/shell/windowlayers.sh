#!/usr/bin/env bash
# Palettes in front of documents and a modal dialog in front of both, in a real window on
# an X server (Xvfb, started here), without a window manager and then with one (openbox):
# a click in a document's content or on its title bar, `go`, `toplevel`, `palette`, and
# clicks and raises while the dialog is up leave the palette and the dialog where they
# were, and the dialog's button still takes its click; a palette made a document comes
# forward like one, and made a palette again it is in front once more. With the window
# manager, after a click on another program's window the click on the engine's window that
# the manager raises reaches the stack and shows the palette in front again, as does the
# manager's own activation. What shows is read from the X server (xwd, netpbm's xwdtopnm,
# PIL), the stacking of the X windows from the manager's list.
set -u
hx=$1
mkstack=$2
# shellcheck source=tests/shell/lib/xserver.sh
. "$(dirname "$0")/lib/xserver.sh"
needtools Xvfb xdotool xwd xwdtopnm xwininfo xprop openbox xlogo
py=/usr/bin/python3
"$py" -c "import PIL" 2>/dev/null || { echo "missing Python's PIL (scripts/install-deps.sh --test installs it)"; exit 1; }
wmpid=""
logopid=""
trap '[ -n "$logopid" ] && kill "$logopid" 2>/dev/null; [ -n "$wmpid" ] && kill "$wmpid" 2>/dev/null; cleanup' EXIT

# Doc (red) at 100,100 to 500,500, Pal (green) at 340,200 to 700,450, and Dialog (blue),
# which opens centred on Doc at 200,240 to 400,360. A command file names a handler that
# the stack runs; each line of the log says what ran, the front stack of the open stacks
# and the top stack.
cat >"$dir/doc.hxs" <<'SCRIPT'
on startUp
  set the rect of stack "Pal" to 340,200,700,450
  set the backColor of card 1 of stack "Pal" to "0,255,0"
  set the backColor of card 1 of stack "Dialog" to "0,0,255"
  set the rect of me to 100,100,500,500
  set the backColor of card 1 of me to "255,0,0"
  palette "Pal"
  send "ready" to me in 10 ticks
end startUp
on ready
  put "ready" into URL ("file:" & $HXMARK & ".ready")
  poll
end ready
-- The next poll is due before the command runs: a modal dialog's wait serves it.
on poll
  send "poll" to me in 2 ticks
  put $HXMARK & ".cmd" into tFile
  if there is a file tFile then
    put line 1 of URL ("file:" & tFile) into tCommand
    delete file tFile
    send tCommand to me
  end if
end poll
on tell what
  put what && line 1 of the openStacks && the short name of the topStack & return after URL ("file:" & $HXMARK & ".log")
end tell
on mouseUp
  tell "up" && the short name of the target
end mouseUp
on openStack
  if the short name of the target is "D" then tell "dialog"
end openStack
on goDoc
  go stack "Doc"
  tell "go"
end goDoc
on toplevelDoc
  toplevel "Doc"
  tell "toplevel"
end toplevelDoc
on palettePal
  palette "Pal"
  tell "palette"
end palettePal
on toplevelPal
  toplevel "Pal"
  tell "toplevelPal"
end toplevelPal
on dialog
  modal "Dialog"
  tell "closed"
end dialog
SCRIPT
printf 'on mouseUp\n  close stack "Dialog"\nend mouseUp\n' >"$dir/close.hxs"
"$mkstack" "$dir/doc.hx" --name Doc --script "$dir/doc.hxs" --card One \
  --substack Pal --card P --substack Dialog --size 200,120 --card D \
  --button Close --button-rect 10,10,80,24 --button-script "$dir/close.hxs" || exit 1

startxserver

# Where the engine's screen lies on the X screen.
ox=0
oy=0
origin() {
  local wid info
  wid=$(xdotool search --onlyvisible --name Halvorix | head -1)
  info=$(xwininfo -id "$wid") || return 1
  ox=$(awk '/Absolute upper-left X/ { print $4 }' <<<"$info")
  oy=$(awk '/Absolute upper-left Y/ { print $4 }' <<<"$info")
}
# A click at a place of the engine's screen; a click that the stack logs starts a new log.
click() {
  xdotool mousemove $((ox + $1)) $((oy + $2)) click 1
}
logclick() {
  rm -f "$dir/mark.log"
  click "$1" "$2"
  logs "$3"
}
# Runs a handler of the stack and waits for the log line it writes.
run() {
  rm -f "$dir/mark.log"
  echo "$1" >"$dir/mark.cmd"
  logs "$2"
}
logs() {
  await 60 grep -qsx "$1" "$dir/mark.log" || {
    echo "$setting: the log lacks \"$1\""; cat "$dir/mark.log" "$dir/hx.log" 2>/dev/null; exit 1
  }
}

# What shows at places on the engine's screen, each a colour or whether a title bar is
# active, read from the X server until it is what is expected or the time is up:
#   shows STEP doc=red docpal=green dialogpal=... dialogdoc=... title=active|inactive
shows() {
  local step=$1
  shift
  looks() {
    xwd -root -silent | xwdtopnm 2>/dev/null >"$dir/shot.ppm" || return 1
    "$py" - "$dir/shot.ppm" "$ox" "$oy" "$@" >"$dir/looks" <<'PY'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
ox, oy = int(sys.argv[2]), int(sys.argv[3])
# Doc alone; Doc and Pal, away from the dialog; the dialog over Pal and Doc; the dialog
# over Doc alone; Doc's title bar, away from its boxes and title.
places = {"doc": (150, 150), "docpal": (450, 420), "dialogpal": (370, 300),
          "dialogdoc": (250, 300)}
colours = {(255, 0, 0): "red", (0, 255, 0): "green", (0, 0, 255): "blue"}
wrong = []
for want in sys.argv[4:]:
    name, value = want.split("=")
    if name == "title":
        got = {im.getpixel((ox + x, oy + y)) for x in range(120, 180) for y in range(82, 96)}
        got = ("active" if got == {(216, 216, 216)} else
               "inactive" if got == {(240, 240, 240)} else str(got))
    else:
        x, y = places[name]
        p = im.getpixel((ox + x, oy + y))
        got = colours.get(p, str(p))
    if got != value:
        wrong.append("%s is %s, not %s" % (name, got, value))
print("; ".join(wrong) if wrong else "ok")
PY
    [ "$(cat "$dir/looks")" = ok ]
  }
  await 60 looks "$@" || { echo "$setting, $step: $(cat "$dir/looks")"; cat "$dir/hx.log"; exit 1; }
}

before="docpal=green dialogpal=green dialogdoc=red doc=red"
during="docpal=green dialogpal=blue dialogdoc=blue doc=red"
for setting in "no window manager" "openbox"; do
  rm -f "$dir/mark".*
  if [ "$setting" = openbox ]; then
    openbox --sm-disable >"$dir/openbox.log" 2>&1 &
    wmpid=$!
    await 60 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"' \
      || { echo "openbox did not start"; cat "$dir/openbox.log"; exit 1; }
  fi
  openwindow "$dir/doc.hx"
  origin || { echo "$setting: no window to place"; exit 1; }
  shows "opened" $before

  # Clicks in Doc activate it and leave it behind the palette.
  logclick 150 470 "up One Pal Doc"
  shows "a click in Doc" $before title=active
  click 250 90
  shows "a click on Doc's title bar" $before title=active
  run goDoc "go Pal Doc"
  shows "go" $before title=active
  run toplevelDoc "toplevel Pal Doc"
  shows "toplevel" $before title=active
  run palettePal "palette Pal Doc"
  shows "palette" $before

  # A palette made a document is a document, in front of Doc as the newest window until
  # Doc is clicked; made a palette again it is in front of Doc once more.
  run toplevelPal "toplevelPal Pal Pal"
  shows "Pal made a document" $before
  logclick 150 470 "up One Doc Doc"
  shows "a click in Doc in front of the document Pal" docpal=red doc=red title=active
  run palettePal "palette Pal Doc"
  shows "Pal a palette again" $before

  # Nothing comes in front of the dialog: neither clicks in the other windows nor raises.
  run dialog "dialog Dialog Doc"
  shows "the dialog opened" $during
  click 150 470
  click 600 400
  click 250 90
  run goDoc "go Dialog Doc"
  run palettePal "palette Dialog Doc"
  shows "clicks and raises under the dialog" $during
  run toplevelDoc "toplevel Dialog Doc"
  shows "toplevel under the dialog" $during
  logclick 240 262 "closed Pal Doc"
  shows "the dialog closed" $before

  if [ "$setting" = openbox ]; then
    # Another program's window is clicked: the engine is switched out and its palettes
    # hide. A click back in Doc, which the manager raises, brings them back in front.
    xlogo -geometry 150x150+$((ox + 800))+$((oy + 550)) >/dev/null 2>&1 &
    logopid=$!
    logo=$(timeout 60 xdotool search --sync --onlyvisible --class xlogo | head -1)
    [ -n "$logo" ] || { echo "no xlogo window"; exit 1; }
    xdotool mousemove --window "$logo" 75 75 click 1
    shows "another program's window active" docpal=red doc=red
    logclick 150 470 "up One Pal Doc"
    shows "back in the engine's window" $before title=active
    engine=$(xdotool search --onlyvisible --name Halvorix | head -1)
    front=$(xprop -root _NET_CLIENT_LIST_STACKING | awk '{ print $NF }')
    [ "$((front))" -eq "$engine" ] || { echo "$setting: the manager keeps $front in front, not the engine's $engine"; exit 1; }
    # The same when the manager activates the windows by itself: the engine's window now
    # covers the other one.
    xdotool windowactivate "$logo"
    shows "another program's window active again" docpal=red doc=red
    xdotool windowactivate "$engine"
    shows "the engine's window activated" $before title=active
    kill "$logopid"
    logopid=""
  fi

  kill "$hxpid"
  wait "$hxpid" 2>/dev/null
  hxpid=""
done
echo "window layers test passed"
