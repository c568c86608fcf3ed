#!/usr/bin/env bash
# A stack whose windowShape names an image with a mask, read from its file, shows a window
# of that shape and nothing of its frame or card around it:
# - headless, the screen's snapshot (read by PIL) shows the image's pixels where the mask
#   is set and the stack behind everywhere else, title bar and border included; with the
#   windowShape set back to 0 the frame, the card and the grow box are back;
# - in a real window on an X server (Xvfb, started here) the X server's own record of the
#   window's shape is the mask's two boxes, the pointer outside them is over the root
#   window, not the engine's, and the shape goes when the windowShape is set to 0;
# - a mask of more boxes than one request to the server holds (checkerboards from a PNG's
#   alpha, made with PIL: 32,768 boxes and more) gives the X window all of them, and the
#   engine goes on, as it does with 32,256.
set -u
hx=$1
# shellcheck source=tests/shell/lib/xserver.sh
. "$(dirname "$0")/lib/xserver.sh"
needtools Xvfb xdotool
py=/usr/bin/python3
"$py" -c "import PIL" 2>/dev/null || { echo "missing Python's PIL (scripts/install-deps.sh --test installs it)"; exit 1; }

# The shaped stack: a red image of 120 by 100 at the card's corner whose top left and
# bottom right quarters are opaque, on a yellow card at 100,100 of the screen. A key or a
# click inside the shape sets the windowShape back to 0.
cat >"$dir/build.hxs" <<'SCRIPT'
on startUp
  create stack "Solo"
  set the defaultStack to "Solo"
  set the rect of stack "Solo" to 100,100,300,250
  set the backColor of card 1 of stack "Solo" to "255,255,0"
  create image "Mask"
  set the rect of image "Mask" to 0,0,120,100
  put empty into d
  put empty into m
  repeat with y = 0 to 99
    repeat with x = 0 to 119
      put numToChar(0) & numToChar(255) & numToChar(0) & numToChar(0) after d
      if (x < 60) is (y < 50) then put numToChar(255) after m
      else put numToChar(0) after m
    end repeat
  end repeat
  set the imageData of image "Mask" to d
  set the maskData of image "Mask" to m
  set the windowShape of stack "Solo" to the id of image "Mask"
  set the script of stack "Solo" to URL ("file:" & $HXTEST_TMP & "/solo.hxs")
  save stack "Solo" as ($HXTEST_TMP & "/solo.hx")
  quit
end startUp
SCRIPT
cat >"$dir/solo.hxs" <<'SCRIPT'
on openStack
  if $HXMARK is not empty then send "ready" to me in 1 tick
end openStack
on ready
  put "ready" into URL ("file:" & $HXMARK & ".ready")
end ready
on functionKey
  set the windowShape of me to 0
end functionKey
on mouseUp
  put "mouseUp" && the short name of the target into URL ("file:" & $HXMARK)
  set the windowShape of me to 0
end mouseUp
SCRIPT
HXTEST_TMP="$dir" timeout 60 "$hx" -u "$dir/build.hxs" || { echo "the stack was not written"; exit 1; }

# Headless: a blue stack lies behind the whole of the shaped stack's window, frame and all.
cat >"$dir/view.hxs" <<SCRIPT
on startUp
  create stack "Behind"
  set the rect of stack "Behind" to 20,40,420,340
  set the backColor of card 1 of stack "Behind" to "0,0,255"
  toplevel "Behind"
  toplevel stack "$dir/solo.hx"
end startUp
SCRIPT
cat >"$dir/view.events" <<EVENTS
after 1 snap $dir/shaped.png
key f5
after 0.5 snap $dir/framed.png
quit
EVENTS
HXEVENTS="$dir/view.events" timeout 60 "$hx" "$dir/view.hxs" || { echo "the headless run failed"; exit 1; }
"$py" - "$dir/shaped.png" "$dir/framed.png" <<'PY' || exit 1
import sys
from PIL import Image

RED, BLUE, YELLOW, BLACK = (255, 0, 0), (0, 0, 255), (255, 255, 0), (0, 0, 0)

def inmask(x, y):
    return (100 <= x < 160 and 100 <= y < 150) or (160 <= x < 220 and 150 <= y < 200)

shaped = Image.open(sys.argv[1]).convert('RGB')
bad = [(x, y, shaped.getpixel((x, y))) for y in range(60, 270) for x in range(80, 320)
       if shaped.getpixel((x, y)) != (RED if inmask(x, y) else BLUE)]
if bad:
    sys.exit('shaped: %d pixels differ, the first %s' % (len(bad), bad[:3]))

framed = Image.open(sys.argv[2]).convert('RGB')
px = framed.getpixel
# The card with the image, the grow box in its bottom right corner left out.
bad = [(x, y, px((x, y))) for y in range(100, 250) for x in range(100, 300)
       if not (x >= 285 and y >= 235) and px((x, y)) != (RED if inmask(x, y) else YELLOW)]
if bad:
    sys.exit('framed card: %d pixels differ, the first %s' % (len(bad), bad[:3]))
# The title bar above it is grey, and the border black.
bar = [px((x, y)) for y in range(79, 99) for x in range(101, 299)]
if any(p[0] != p[1] or p[1] != p[2] for p in bar) or BLUE in bar:
    sys.exit('framed: no title bar above the card')
if any(px((99, y)) != BLACK for y in range(78, 251)):
    sys.exit('framed: no border left of the card')
PY

# A real window: the X server's record of its shape, and what lies under the pointer.
startxserver
openwindow "$dir/solo.hx"
wid=$(xdotool search --onlyvisible --name Halvorix | head -1)
cat >"$dir/xshape.py" <<'PY'
# xshape.py WINDOW: the rectangles of the window's bounding shape as the X server keeps
# them; xshape.py root: the root window.
import ctypes, sys
x11 = ctypes.CDLL('libX11.so.6')
xext = ctypes.CDLL('libXext.so.6')
class XRectangle(ctypes.Structure):
    _fields_ = [('x', ctypes.c_short), ('y', ctypes.c_short),
                ('width', ctypes.c_ushort), ('height', ctypes.c_ushort)]
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
xext.XShapeGetRectangles.restype = ctypes.POINTER(XRectangle)
xext.XShapeGetRectangles.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                     ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
display = x11.XOpenDisplay(None)
if sys.argv[1] == 'root':
    print(x11.XDefaultRootWindow(display))
    sys.exit()
count, ordering = ctypes.c_int(), ctypes.c_int()
# ShapeBounding is 0.
r = xext.XShapeGetRectangles(display, int(sys.argv[1]), 0, ctypes.byref(count),
                             ctypes.byref(ordering))
print(' '.join('%d,%d,%d,%d' % (r[i].x, r[i].y, r[i].width, r[i].height)
               for i in range(count.value)))
PY
shape() {
  "$py" "$dir/xshape.py" "$wid"
}
shapeis() {
  [ "$(shape)" = "$1" ]
}
await 60 shapeis "100,100,60,50 160,150,60,50" \
  || { echo "the X window's shape: $(shape)"; cat "$dir/hx.log"; exit 1; }
under() {
  xdotool mousemove "$1" "$2" >/dev/null && xdotool getmouselocation --shell | sed -n 's/^WINDOW=//p'
}
root=$("$py" "$dir/xshape.py" root)
[ "$(under 250 110)" = "$root" ] || { echo "the card right of the image is the window's"; exit 1; }
[ "$(under 170 120)" = "$root" ] || { echo "the mask's clear quarter is the window's"; exit 1; }
[ "$(under 110 110)" = "$wid" ] || { echo "the shape is not the window's"; exit 1; }
xdotool click 1
await 60 test -s "$dir/mark" || { echo "the click inside the shape did not arrive"; cat "$dir/hx.log"; exit 1; }
[ "$(cat "$dir/mark")" = "mouseUp Mask" ] || { echo "the click went to $(cat "$dir/mark")"; exit 1; }
await 60 shapeis "0,0,1024,768" || { echo "the X window kept the shape $(shape)"; exit 1; }
kill "$hxpid"
wait "$hxpid"
hxpid=""

# Checkerboards of one-pixel squares: every pixel of a row apart from its neighbours, and
# every row a band of its own in the X server's record.
cat >"$dir/board.hxs" <<'SCRIPT'
on startUp
  create stack "Board"
  set the defaultStack to "Board"
  set the rect of stack "Board" to 0,0,$WIDTH,$HEIGHT
  create image "Mask"
  set the rect of image "Mask" to 0,0,$WIDTH,$HEIGHT
  put URL ("binfile:" & $HXTEST_TMP & "/board.png") into image "Mask"
  set the windowShape of stack "Board" to the id of image "Mask"
  set the script of stack "Board" to URL ("file:" & $HXTEST_TMP & "/solo.hxs")
  save stack "Board" as ($HXTEST_TMP & "/board.hx")
  quit
end startUp
SCRIPT
cat >"$dir/board.py" <<'PY'
# board.py png W H FILE: a red checkerboard W by H whose top left pixel is opaque;
# board.py is W H: whether the rectangles on standard input are all of its opaque pixels.
import sys
w, h = int(sys.argv[2]), int(sys.argv[3])
if sys.argv[1] == 'png':
    from PIL import Image
    im = Image.new('RGBA', (w, h), (255, 0, 0, 0))
    px = im.load()
    for y in range(h):
        for x in range(y % 2, w, 2):
            px[x, y] = (255, 0, 0, 255)
    im.save(sys.argv[4])
    sys.exit()
want = ' '.join('%d,%d,1,1' % (x, y) for y in range(h) for x in range(y % 2, w, 2))
sys.exit(0 if sys.stdin.read().strip() == want else 1)
PY
boardshown() {
  shape | "$py" "$dir/board.py" is "$1" "$2"
}
# The board shows, or the engine has ended.
settled() {
  ! kill -0 "$hxpid" 2>/dev/null || boardshown "$@"
}
for size in 1024x63 1024x64 512x512 1024x768; do
  w=${size%x*}
  h=${size#*x}
  "$py" "$dir/board.py" png "$w" "$h" "$dir/board.png" || exit 1
  WIDTH=$w HEIGHT=$h HXTEST_TMP="$dir" timeout 60 "$hx" -u "$dir/board.hxs" \
    || { echo "$size: the stack was not written"; exit 1; }
  rm -f "$dir/mark.ready"
  openwindow "$dir/board.hx"
  wid=$(xdotool search --onlyvisible --name Halvorix | head -1)
  await 60 settled "$w" "$h"
  kill -0 "$hxpid" 2>/dev/null || { echo "$size: the engine ended"; cat "$dir/hx.log"; exit 1; }
  boardshown "$w" "$h" || {
    echo "$size: the X window's shape has $(shape | wc -w) rectangles, not the board's $((w * h / 2))"
    cat "$dir/hx.log"
    exit 1
  }
  kill "$hxpid"
  wait "$hxpid"
  hxpid=""
  grep -q "X Error" "$dir/hx.log" && { echo "$size: an X error"; cat "$dir/hx.log"; exit 1; }
done
echo "window shape test passed"
