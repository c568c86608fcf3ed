#!/usr/bin/env bash
# import and export against decoders that are not the engine's (PIL, netpbm):
# - real image files imported with "import paint" and exported as PPM with a PBM mask
#   give the pixels and transparency PIL reads from the files themselves;
# - known pixels exported as GIF, PNG, JPEG and PPM, to files and to a container, decode
#   to those pixels (JPEG within its loss);
# - a screen snapshot holds what the window shows, one with no area the whole screen, and
#   one waiting for the user to drag out its area ends when the event script quits;
# - a sound file becomes an audio clip of the stack, an EPS file an EPS object, a
#   HyperCard stack a stack of its own;
# - each card of the imported Home stack, as the engine draws it, equals the rendering that
#   came with the stack wherever no part of the card lies.
# Usage: importexport.sh path/to/hx
set -u
hx=$1
case $hx in /*) ;; *) hx=$PWD/$hx ;; esac
here=$(cd "$(dirname "$0")" && pwd)
py=/usr/bin/python3

shared=""
dir=$here
for _ in 1 2 3 4 5 6; do
  dir=$(dirname "$dir")
  if [ -d "$dir/shared/testdata/images" ]; then
    shared=$dir/shared/testdata
    break
  fi
done
[ -n "$shared" ] || { echo "FAILED: no shared/testdata above $here"; exit 1; }
$py -c 'import PIL' 2>/dev/null || { echo "FAILED: PIL is missing (scripts/install-deps.sh --test)"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
export HOME=$work
unset HXPATH HXNOFILES

failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

# run NAME [IGNORED]: runs NAME.hxs on a headless screen until it quits; standard error
# must be empty but for lines matching IGNORED.
run() {
  echo "after 60 quit" >"$1.events"
  HXEVENTS=$1.events timeout 90 "$hx" "$1.hxs" >"$1.out" 2>"$1.err" </dev/null
  local code=$?
  [ $code -eq 0 ] || fail "$1: exit status $code: $(head -5 "$1.err")"
  grep -v "${2:-^$}" "$1.err" | grep . >/dev/null && fail "$1 wrote to standard error: $(head -5 "$1.err")"
}

# 1. Real files, imported and exported as PPM with a PBM mask.
files="images/python/python.gif images/python/python.png images/python/python.ppm
images/python/python.pgm images/python/python.pbm images/tk/earthris.gif images/tk/tai-ku.gif
images/tk/flagup.xbm images/xbitmaps/sipb.xbm images/xpm/xterm-color_32x32.xpm
images/sdl2/sample.bmp images/sdl2/icon.bmp images/libpng/pngtest.png images/tk/ouster.png
images/python/python.jpg"
{
  echo 'on startUp'
  echo '  create stack "Imports"'
  echo '  set the defaultStack to "Imports"'
  n=0
  for f in $files; do
    n=$((n + 1))
    echo "  import paint from file \"$shared/$f\""
    echo "  export last image to file \"out$n.ppm\" with mask \"out$n.pbm\""
    echo "  put the width of last image && the height of last image"
  done
  echo '  quit'
  echo 'end startUp'
} >files.hxs
run files
n=0
for f in $files; do
  n=$((n + 1))
  name=$(basename "$f")
  got=$(sed -n "${n}p" files.out)
  result=$($py - "$shared/$f" "out$n.ppm" "out$n.pbm" "$got" <<'PY'
import sys
from PIL import Image
source, ppm, pbm, line = sys.argv[1:5]
want = Image.open(source)
w, h = want.size
if line != "%d %d" % (w, h):
    print("the engine says %r for %dx%d" % (line, w, h)); sys.exit()
got = Image.open(ppm).convert("RGB")
mask = Image.open(pbm).convert("1")
if got.size != (w, h) or mask.size != (w, h):
    print("sizes %s %s" % (got.size, mask.size)); sys.exit()
if source.endswith(".xbm"):
    # PIL gives an XBM's set bits as white; they are the black pixels, the others white.
    bits = want.convert("L")
    rgba = Image.new("RGBA", (w, h))
    rgba.putdata([(0, 0, 0, 255) if bits.getpixel((x, y)) else (255, 255, 255, 255)
                  for y in range(h) for x in range(w)])
else:
    rgba = want.convert("RGBA")
lossy = source.endswith(".jpg")
for y in range(h):
    for x in range(w):
        r, g, b, a = rgba.getpixel((x, y))
        # A PBM's set bits are black: the opaque pixels.
        opaque = mask.getpixel((x, y)) == 0
        # A pixel shows unless it is wholly transparent.
        if opaque != (a != 0):
            print("mask at %d,%d: alpha %d, opaque %s" % (x, y, a, opaque)); sys.exit()
        if a != 255:
            continue
        pr, pg, pb = got.getpixel((x, y))
        if max(abs(pr - r), abs(pg - g), abs(pb - b)) > (3 if lossy else 0):
            print("pixel at %d,%d: %s, PIL %s" % (x, y, (pr, pg, pb), (r, g, b))); sys.exit()
print("ok")
PY
)
  [ "$result" = ok ] || fail "$name: $result"
done

# 2. Known pixels in each export format, to files and to a container.
cat >formats.hxs <<'SCRIPT'
on startUp
  create stack "Formats"
  set the defaultStack to "Formats"
  create image "Known"
  set the rect of image "Known" to 0,0,16,8
  repeat with y = 0 to 7
    repeat with x = 0 to 15
      put numToChar(0) & numToChar(x * 16) & numToChar(y * 32) & numToChar((x + y) * 10) after known
      if x = y then put numToChar(0) after shape
      else put numToChar(255) after shape
    end repeat
  end repeat
  set the imagedata of image "Known" to known
  set the maskdata of image "Known" to shape
  export image "Known" to file "known.gif" as gif
  export image "Known" to file "known.png" with mask "known.pbm" as png
  export image "Known" to file "known.jpg" as jpeg
  export image "Known" to file "known.ppm"
  export image "Known" to v as png
  put v into URL "binfile:container.png"
  set the width of image "Known" to 32
  export image "Known" to file "wide.ppm" as ppm
  quit
end startUp
SCRIPT
run formats
result=$($py - <<'PY'
from PIL import Image
def want(x, y):
    return (x * 16, y * 32, (x + y) * 10)
out = []
for name, lossy, masked in (("known.gif", 0, True), ("known.png", 0, True), ("known.jpg", 48, False),
                            ("known.ppm", 0, False), ("container.png", 0, True)):
    im = Image.open(name)
    if im.size != (16, 8):
        out.append("%s is %s" % (name, im.size)); continue
    rgba = im.convert("RGBA")
    worst = 0
    for y in range(8):
        for x in range(16):
            r, g, b, a = rgba.getpixel((x, y))
            if masked and (a != 0) != (x != y):
                out.append("%s: alpha %d at %d,%d" % (name, a, x, y)); break
            # The diagonal is transparent: what colour a file without a mask gives it is
            # its writer's choice.
            if x == y:
                continue
            worst = max(worst, max(abs(r - want(x, y)[0]), abs(g - want(x, y)[1]), abs(b - want(x, y)[2])))
    if worst > lossy:
        out.append("%s differs by %d" % (name, worst))
mask = Image.open("known.pbm").convert("1")
for y in range(8):
    for x in range(16):
        if (mask.getpixel((x, y)) == 0) != (x != y):
            out.append("known.pbm at %d,%d" % (x, y))
# An image shown wider is exported as it is shown: each pixel twice.
wide = Image.open("wide.ppm").convert("RGB")
if wide.size != (32, 8) or any(wide.getpixel((x, y)) != want(x // 2, y) for y in range(8) for x in range(32) if x // 2 != y):
    out.append("wide.ppm: %s" % (wide.size,))
print("\n".join(out) if out else "ok")
PY
)
[ "$result" = ok ] || fail "formats: $result"
cmp -s known.png container.png || fail "the container's PNG is not the file's"

# 3. A snapshot of a window, and clips and stacks from files.
cat >media.hxs <<SCRIPT
on startUp
  create stack "Shown"
  set the defaultStack to "Shown"
  set the rect of this stack to 100,100,300,200
  set the backColor of this card to "0,128,255"
  create button "Black"
  set the rect of button "Black" to 10,10,30,20
  set the opaque of button "Black" to true
  set the showBorder of button "Black" to false
  set the backColor of button "Black" to "0,0,0"
  go stack "Shown"
  import snapshot from rect 100,100,300,200
  put the width of last image && the height of last image
  export last image to file "snapshot.ppm"
  delete last image
  -- A window opened again in another mode shows the card as well.
  palette "Shown"
  toplevel "Shown"
  put the rect of stack "Shown" into r
  import snapshot from rect item 1 of r, item 2 of r, item 1 of r + 40, item 2 of r + 30
  export last image to file "window.ppm"
  import audioClip from file "$shared/sounds/pluck-pcm16.wav"
  put the number of audioClips && the short name of last audioClip
  import eps from file "$shared/eps/logo.eps"
  put the number of epss && the short name of last eps
  set the cantModify of stack "Shown" to true
  import stack from file "$shared/hcstacks/TestContents.stack"
  put the short name of the topStack && the number of cards of the topStack && the hcStack of the topStack
  quit
end startUp
SCRIPT
run media
[ "$(sed -n 1p media.out)" = "200 100" ] || fail "snapshot size: $(sed -n 1p media.out)"
[ "$(sed -n 2p media.out)" = "1 pluck-pcm16.wav" ] || fail "audio clip: $(sed -n 2p media.out)"
[ "$(sed -n 3p media.out)" = "1 logo.eps" ] || fail "EPS: $(sed -n 3p media.out)"
[ "$(sed -n 4p media.out)" = "TestContents.stack 2 true" ] || fail "stack: $(sed -n 4p media.out)"
result=$($py - <<'PY'
from PIL import Image
out = []
for name, size in (("snapshot.ppm", (200, 100)), ("window.ppm", (40, 30))):
    im = Image.open(name).convert("RGB")
    if im.size != size:
        out.append("%s is %s" % (name, im.size)); continue
    for (x, y), want in (((5, 5), (0, 128, 255)), ((15, 15), (0, 0, 0)), ((35, 25), (0, 128, 255))):
        if im.getpixel((x, y)) != want:
            out.append("%s at %d,%d: %s" % (name, x, y, im.getpixel((x, y))))
print("\n".join(out) if out else "ok")
PY
)
[ "$result" = ok ] || fail "snapshots: $result"

# 3b. A snapshot with no area named is of the whole screen; one that waits for the user to
# drag out its area ends with the engine when the event script quits.
cat >whole.hxs <<SCRIPT
on startUp
  create stack "Shown"
  set the defaultStack to "Shown"
  set the rect of this stack to 100,100,300,200
  set the backColor of this card to "0,128,255"
  go stack "Shown"
  import snapshot
  put the width of last image && the height of last image
  put item 3 of the screenRect && item 4 of the screenRect
  export last image to file "whole.ppm"
  quit
end startUp
SCRIPT
run whole
[ "$(sed -n 1p whole.out)" = "$(sed -n 2p whole.out)" ] || fail "whole screen: $(cat whole.out)"
result=$($py - <<'PY'
from PIL import Image
im = Image.open("whole.ppm").convert("RGB")
# The card of the window at 100,100 of the screen.
print("ok" if im.getpixel((150, 150)) == (0, 128, 255) else "at 150,150: %s" % (im.getpixel((150, 150)),))
PY
)
[ "$result" = ok ] || fail "whole screen snapshot: $result"
# The window closed while a snapshot waits for its area ends the engine there, after one
# shutDown: nothing of the handler runs after it.
cat >drag.hxs <<'SCRIPT'
on startUp
  import snapshot from rect 10,10,10,10
  put "imported" && the number of images
end startUp
on shutDown
  put "shutDown"
end shutDown
SCRIPT
echo "after 0.5 quit" >drag.events
HXEVENTS=drag.events timeout 20 "$hx" drag.hxs >drag.out 2>drag.err </dev/null
code=$?
[ $code -eq 0 ] || fail "a quit while a snapshot waits for its area: exit status $code"
[ "$(cat drag.out)" = "shutDown" ] || fail "a quit while a snapshot waits: $(cat drag.out drag.err)"

# 4. The cards of Home as the engine draws them, against their renderings.
cat >home.hxs <<SCRIPT
on startUp
  import stack from file "$shared/hcstacks/Home.stack"
  put the short name of the topStack into home
  set the defaultStack to home
  put the rect of stack home into r
  -- The renderings show the cards as they are stored, before any script of theirs runs.
  set the lockMessages to true
  repeat with n = 1 to the number of cards
    go card n of stack home
    set the defaultStack to home
    put "card" && n && the number of images of this card
    repeat with p = 1 to the number of controls of this card
      get word 1 to 2 of the name of control p of this card
      if "button" is among the words of it or "field" is among the words of it then put "part" && the rect of control p of this card
    end repeat
    import snapshot from rect r
    export last image to file ("card" & n & ".ppm")
    delete last image
  end repeat
  quit
end startUp
SCRIPT
# Home's own scripts call on what this engine does not have.
run home "^.*: Script \(parsing\|execution\) error at line [0-9]*, column [0-9]*$"
result=$($py - "$shared/hcstacks" <<'PY'
import sys
from PIL import Image
folder = sys.argv[1]
lines = open("home.out").read().split("\n")
out = []
cards = {}
n = None
for line in lines:
    w = line.split(" ")
    if w[0] == "card":
        n = int(w[1]); cards[n] = []
    elif w[0] == "part" and n is not None:
        cards[n].append([int(v) for v in w[1].split(",")])
if sorted(cards) != list(range(1, 10)):
    print("cards: %s" % sorted(cards)); sys.exit()
for n, parts in sorted(cards.items()):
    want = Image.open("%s/Home %d.gif" % (folder, n)).convert("L")
    got = Image.open("card%d.ppm" % n).convert("L")
    if got.size != want.size:
        out.append("card %d is %s" % (n, got.size)); continue
    # The parts, with room for their borders and shadows, are left out, and the size box
    # the window's frame draws over the card's corner.
    covered = set((x, y) for x in range(496, 512) for y in range(326, 342))
    for l, t, r, b in parts:
        for y in range(max(t - 3, 0), min(b + 3, 342)):
            for x in range(max(l - 3, 0), min(r + 3, 512)):
                covered.add((x, y))
    differ = compared = blacks = 0
    for y in range(342):
        for x in range(512):
            if (x, y) in covered:
                continue
            compared += 1
            black = want.getpixel((x, y)) < 128
            blacks += black
            if black != (got.getpixel((x, y)) < 128):
                if differ == 0:
                    first = (x, y)
                differ += 1
    if differ:
        out.append("card %d: %d of %d pixels differ, the first at %s" % (n, differ, compared, first))
    if compared < 512 * 342 // 8 or blacks < 1000:
        out.append("card %d: %d compared, %d black" % (n, compared, blacks))
print("\n".join(out) if out else "ok")
PY
)
[ "$result" = ok ] || fail "Home: $result"

[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
exit 0
