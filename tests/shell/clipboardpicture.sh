#!/usr/bin/env bash
# Pictures on the system clipboard of a real display (Xvfb, started here): a picture the
# engine copies in its window is read by another program (xclip) as a PNG of the same
# pixels, and a PNG another program puts there is pasted by the engine onto the current
# card as a new image of its pixels. Both are big enough to go in INCR pieces; PIL decodes
# every picture.
set -u
hx=$1
mkstack=$2
# shellcheck source=tests/shell/lib/xserver.sh
. "$(dirname "$0")/lib/xserver.sh"
needtools Xvfb xclip
py=/usr/bin/python3

# Noise, so PNG cannot make them small: the engine's some 600 kB, xclip's over its 1 MB
# piece.
$py - "$dir" <<'PY' || exit 1
import random, sys
from PIL import Image
random.seed(29)
for name, size in (('ours', (520, 400)), ('theirs', (700, 520))):
    im = Image.new('RGB', size)
    im.putdata([tuple(random.getrandbits(8) for _ in range(3)) for _ in range(size[0] * size[1])])
    im.save('%s/%s.png' % (sys.argv[1], name))
PY

cat > "$dir/clip.hxs" <<'SCRIPT'
on openStack
  send "runClip" to me in 1 tick
end openStack
on runClip
  import paint from file ($HXMARK & ".ours.png")
  set the name of last image to "Ours"
  -- the whole picture selected, as it was
  flip image "Ours" horizontal
  flip image "Ours" horizontal
  copy
  put the clipboard into URL ("file:" & $HXMARK & ".copied")
  repeat 2400 times
    if there is a file ($HXMARK & ".given") then exit repeat
    wait 50 milliseconds with messages
  end repeat
  -- The display told the engine that xclip took the clipboard before xclip could serve
  -- it, but the wait that saw the file may have ended before the engine read that.
  wait 1 tick with messages
  put the clipboard into URL ("file:" & $HXMARK & ".kind")
  choose browse tool
  put the number of images into had
  paste
  put the number of images - had into URL ("file:" & $HXMARK & ".pasted")
  export last image to file ($HXMARK & ".back.png") as png
  quit
end runClip
SCRIPT
"$mkstack" "$dir/clip.hx" --name Clip --script "$dir/clip.hxs" --card One || exit 1
mv "$dir/ours.png" "$dir/mark.ours.png"

startxserver
HXMARK="$dir/mark" timeout 300 "$hx" "$dir/clip.hx" >"$dir/hx.log" 2>&1 &
hxpid=$!
await 60 test -s "$dir/mark.copied" || { echo "the engine never copied"; cat "$dir/hx.log"; exit 1; }
[ "$(cat "$dir/mark.copied")" = "image" ] || { echo "copied: $(cat "$dir/mark.copied")"; exit 1; }

# What another program is offered, and the picture it reads.
targets=$(timeout 30 xclip -o -selection clipboard -t TARGETS)
echo "$targets" | grep -qx image/png || { echo "targets: $targets"; exit 1; }
# A reader that goes away in the middle of the pieces leaves the engine serving the next.
# The next one waits until the engine has seen the first one's request: the server may give
# it the same window, which would take that answer for its own. The engine takes requests
# in order, so it has seen that one once it answers a later one; a reader given the same
# window in the meantime may take the wrong answer, and asks again.
timeout -s KILL 0.1 xclip -o -selection clipboard -t image/png >/dev/null 2>&1
offers() { timeout 10 xclip -o -selection clipboard -t TARGETS 2>/dev/null | grep -qx image/png; }
await 60 offers || { echo "no answer after the reader that went away"; exit 1; }
timeout 60 xclip -o -selection clipboard -t image/png >"$dir/read.png" || { echo "xclip read nothing"; exit 1; }
same() {
  $py - "$1" "$2" <<'PY'
import sys
from PIL import Image
a, b = (Image.open(f) for f in sys.argv[1:3])
if a.format != 'PNG' or b.format != 'PNG':
    sys.exit('not PNG: %s %s' % (a.format, b.format))
a, b = a.convert('RGB'), b.convert('RGB')
if a.size != b.size:
    sys.exit('size %s, expected %s' % (b.size, a.size))
if a.tobytes() != b.tobytes():
    sys.exit('the pixels differ')
PY
}
same "$dir/mark.ours.png" "$dir/read.png" || exit 1

# Another program's picture, which the engine finds there, reads and pastes.
timeout 120 xclip -quiet -i -selection clipboard -t image/png "$dir/theirs.png" &
clippid=$!
clipholds "$dir/theirs.png" image/png
touch "$dir/mark.given"
wait "$hxpid"
status=$?
hxpid=""
kill "$clippid" 2>/dev/null
[ "$status" -eq 0 ] || { echo "the engine ended with $status"; cat "$dir/hx.log"; exit 1; }
[ "$(cat "$dir/mark.kind")" = "image" ] || { echo "kind: $(cat "$dir/mark.kind")"; exit 1; }
[ "$(cat "$dir/mark.pasted")" = "1" ] || { echo "pasted: $(cat "$dir/mark.pasted") images"; cat "$dir/hx.log"; exit 1; }
same "$dir/theirs.png" "$dir/mark.back.png" || exit 1
exit 0
