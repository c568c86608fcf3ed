#!/usr/bin/env bash
# The menus of the menu bar in a real window on an X server (Xvfb, started here, 1024
# pixels wide), read back with xwd and netpbm's xwdtopnm: the Help menu at the right end of
# the bar opens moved left onto the screen, frame and shadow, and its submenu opens to its
# left, on the screen too; a command key's text names Control, the key that types it here,
# and draws as an item named "Ctrl+S" does; Ctrl+S chooses that item; the Help button's
# last line is the application menu's first item and reaches that button.
set -u
hx=$1
mkstack=$2
# shellcheck source=tests/shell/lib/xserver.sh
. "$(dirname "$0")/lib/xserver.sh"
needtools Xvfb xdotool xwd xwdtopnm python3

cat > "$dir/panels.hxs" <<'SCRIPT'
on menuPick choice
  put the short name of the target & ":" & choice into URL ("file:" & $HXMARK)
end menuPick
on openStack
  send "ready" to me in 1 tick
end openStack
on ready
  put "ready" into URL ("file:" & $HXMARK & ".ready")
end ready
SCRIPT
printf 'Ctrl+S\nSave/S\nQuit\n' >"$dir/file.txt"
printf 'Contents of the help for this stack\nTopics\n\tA first rather long topic of help\n\tSecond\nAnother long line of help here\n-\nAbout This Stack\n' >"$dir/help.txt"
"$mkstack" "$dir/panels.hx" --name Panels --script "$dir/panels.hxs" --menubar Bar --card One \
  --background Bar --button File --button-rect 0,0,60,20 --button-text "$dir/file.txt" \
  --button Help --button-rect 60,0,60,20 --button-text "$dir/help.txt" || exit 1

cat > "$dir/read.py" <<'PYTHON'
import sys


def readppm(path):
    data = open(path, 'rb').read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b'#':
            pos = data.index(b'\n', pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    assert fields[0] == b'P6' and fields[3] == b'255', 'not an 8-bit PPM'
    w, h = int(fields[1]), int(fields[2])
    px = data[pos + 1:]
    return w, h, lambda x, y: tuple(px[(y * w + x) * 3:(y * w + x) * 3 + 3])


WHITE, BLACK, GREY, NAVY = (255, 255, 255), (0, 0, 0), (128, 128, 128), (0, 0, 128)


def runs(w, pixel, y, colour):
    out, x = [], 0
    while x < w:
        if pixel(x, y) == colour:
            s = x
            while x < w and pixel(x, y) == colour:
                x += 1
            out.append((s, x))
        x += 1
    return out


def ink(pixel, left, top, right, bottom):
    # The dark pixels of a box, cut to their bounds.
    dots = {(x, y) for y in range(top, bottom) for x in range(left, right)
            if sum(pixel(x, y)) < 3 * 128}
    if not dots:
        return None
    x0, y0 = min(d[0] for d in dots), min(d[1] for d in dots)
    return frozenset((x - x0, y - y0) for x, y in dots)


def clusters(pixel, left, top, right, bottom):
    # Runs of columns with ink, split at gaps of 8 pixels or more.
    cols = [x for x in range(left, right)
            if any(sum(pixel(x, y)) < 3 * 128 for y in range(top, bottom))]
    out = []
    for x in cols:
        if out and x - out[-1][1] < 8:
            out[-1][1] = x + 1
        else:
            out.append([x, x + 1])
    return out


def helpmenu(w, h, pixel):
    # The lit item of the Help menu (Topics) is a navy run at y 48: a frame after it, then
    # the shadow, all on the screen.
    # (the submenu's arrow cuts it short of its end).
    lit = runs(w, pixel, 48, NAVY)
    if not lit:
        return 'no lit item in the Help menu'
    left, right = lit[0][0], lit[-1][1]
    if right + 3 > w or pixel(right, 48) != BLACK or pixel(right + 1, 48) != GREY:
        return 'the Help menu passes the right edge: its lit item runs %d to %d' % (left, right)
    if pixel(left - 1, 48) != BLACK:
        return 'no frame left of the Help menu at %d' % (left - 1)
    # Its submenu: a framed white panel, its first item from y 39, left of the menu, seen
    # at y 40 above the item's text.
    sub = [r for r in runs(w, pixel, 40, WHITE) if r[1] < left - 1 and r[1] - r[0] > 100]
    if not sub:
        return 'no submenu left of the Help menu'
    s0, s1 = sub[-1]
    if pixel(s0 - 1, 40) != BLACK or pixel(s1, 40) != BLACK:
        return 'the submenu at %d to %d has no frame' % (s0, s1)
    return None


def filemenu(w, h, pixel):
    # Items from y 21, 18 high: "Ctrl+S" and then "Save" with its key's text at the right.
    # The lit item, Quit, gives the menu's width (its text cuts the navy into runs).
    lit = runs(w, pixel, 66, NAVY)
    if not lit:
        return 'no lit item in the File menu'
    left, right = lit[0][0], lit[-1][1]
    named = clusters(pixel, left, 21, right, 39)
    keyed = clusters(pixel, left, 39, right, 57)
    if len(named) != 1 or len(keyed) != 2:
        return 'the items show %d and %d words' % (len(named), len(keyed))
    want = ink(pixel, named[0][0], 21, named[0][1], 39)
    got = ink(pixel, keyed[1][0], 39, keyed[1][1], 57)
    if want != got:
        return "Save's key text is %d pixels wide where Ctrl+S is %d" % (
            keyed[1][1] - keyed[1][0], named[0][1] - named[0][0])
    return None


w, h, pixel = readppm(sys.argv[2])
problem = {'help': helpmenu, 'file': filemenu}[sys.argv[1]](w, h, pixel)
if problem:
    print(problem)
    sys.exit(1)
PYTHON

# Reads the screen until check $1 passes, since a loaded machine may take a while to draw.
passes() {
  xwd -root -silent | xwdtopnm >"$dir/shot.ppm" 2>/dev/null || return 1
  python3 "$dir/read.py" "$1" "$dir/shot.ppm" >"$dir/read.log"
}
shows() {
  await 60 passes "$1" || { cat "$dir/read.log"; return 1; }
}

# Waits for the stack's mark and checks it.
picked() {
  await 60 test -s "$dir/mark"
  [ "$(cat "$dir/mark" 2>/dev/null)" = "$1" ] || { echo "$2 picked: $(cat "$dir/mark" 2>/dev/null)"; cat "$dir/hx.log"; exit 1; }
  rm -f "$dir/mark"
}

startxserver
openwindow "$dir/panels.hx"

xdotool mousemove 1000 10 mousedown 1
sleep 0.2
xdotool mousemove 1000 48
shows help || { echo "the Help menu does not lie on the screen"; exit 1; }
xdotool mouseup 1
sleep 0.3

xdotool mousemove 95 10 mousedown 1
sleep 0.2
xdotool mousemove 95 66
shows file || { echo "the command key's text is not Ctrl+S"; exit 1; }
xdotool mouseup 1
picked "File:Quit" "the File menu"

xdotool key ctrl+s
picked "File:Save" "Ctrl+S"

xdotool mousemove 20 10 mousedown 1
sleep 0.2
xdotool mousemove 20 30
sleep 0.2
xdotool mouseup 1
picked "Help:About This Stack" "the application menu"
echo "menu panels window test passed"
