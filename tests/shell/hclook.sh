#!/usr/bin/env bash
# Home's nine cards as the engine draws them on the headless screen, against the renderings
# shipped with the shared stacks (Home 1.gif ... Home 9.gif, read by PIL): both made black
# and white at 128, the rectangles of buttons that show an icon left out (most name icons
# of the host program). The stack is opened as the MacBinary of Home.stack and Home.rsrc,
# so that its own icons come along, with messages locked, as the renderings show the cards
# as stored. Each card must match at least its share of pixels below: what is left apart
# is the engine's own fonts, field margins and first baselines, the keyboard focus (and
# the selection) an unlocked field takes when the card opens, transparent hilited buttons
# that are not inverted, bevelled borders and scrollbars, and the window's grow box.
# Usage: hclook.sh path/to/hx
set -u
hx=$1
case $hx in /*) ;; *) hx=$PWD/$hx ;; esac
here=$(cd "$(dirname "$0")" && pwd)

stacks=""
dir=$here
for _ in 1 2 3 4 5 6; do
  dir=$(dirname "$dir")
  if [ -f "$dir/shared/testdata/hcstacks/Home.stack" ]; then
    stacks=$dir/shared/testdata/hcstacks
    break
  fi
done
[ -n "$stacks" ] || { echo "FAILED: no shared/testdata/hcstacks above $here"; exit 1; }
/usr/bin/python3 -c 'import PIL' 2>/dev/null || { echo "FAILED: python3-pil is missing (scripts/install-deps.sh)"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
export HOME=$work
unset HXPATH HXNOFILES

/usr/bin/python3 - "$stacks" <<'PY'
import struct, sys
d = open(sys.argv[1] + '/Home.stack', 'rb').read()
r = open(sys.argv[1] + '/Home.rsrc', 'rb').read()
h = bytearray(128)
h[1] = 4
h[2:6] = b'Home'
h[65:73] = b'STAKWILD'
h[83:87] = struct.pack('>I', len(d))
h[87:91] = struct.pack('>I', len(r))
pad = lambda b: b + bytes(-len(b) % 128)
open('Home.bin', 'wb').write(bytes(h) + pad(d) + pad(r))
PY

cat >look.hxs <<SCRIPT
on startUp
  lock messages
  go stack "$work/Home.bin"
  repeat with i = 1 to the number of cards
    go card i
    import snapshot from rect the rect of this stack
    export last image to file "$work/card" & i & ".ppm"
    delete last image
    put empty into rs
    repeat with j = 1 to the number of card buttons
      if the showIcon of card button j and the visible of card button j then put the rect of card button j & ";" after rs
    end repeat
    repeat with j = 1 to the number of bkgnd buttons
      if the showIcon of bkgnd button j and the visible of bkgnd button j then put the rect of bkgnd button j & ";" after rs
    end repeat
    put i & ":" & rs
  end repeat
  quit
end startUp
SCRIPT
printf 'after 0.2 quit-when-idle\n' >look.events
HXEVENTS=$work/look.events timeout 60 "$hx" look.hxs >icons.txt 2>look.err </dev/null
code=$?
[ $code -eq 0 ] || { echo "FAILED: exit status $code: $(head -3 look.err)"; exit 1; }

/usr/bin/python3 - "$stacks" <<'PY'
import sys
from PIL import Image
# The least share of matching pixels of each card, in per cent.
floors = {1: 97.0, 2: 97.5, 3: 97.9, 4: 97.9, 5: 97.9, 6: 93.0, 7: 95.7, 8: 95.0, 9: 84.8}
icons = {}
for line in open('icons.txt'):
    if ':' in line:
        n, rs = line.strip().split(':', 1)
        icons[int(n)] = [tuple(map(int, r.split(','))) for r in rs.split(';') if r]
failures = 0
if sorted(icons) != sorted(floors):
    print('FAILED: cards drawn:', sorted(icons))
    sys.exit(1)
for n, floor in sorted(floors.items()):
    ref = Image.open('%s/Home %d.gif' % (sys.argv[1], n)).convert('L')
    got = Image.open('card%d.ppm' % n).convert('L')
    if got.size != ref.size:
        print('FAILED: card %d is %s, its rendering %s' % (n, got.size, ref.size))
        failures += 1
        continue
    rp, gp = ref.load(), got.load()
    w, h = ref.size
    compared = same = blacks = 0
    for y in range(h):
        for x in range(w):
            if any(l <= x < r and t <= y < b for l, t, r, b in icons[n]):
                continue
            compared += 1
            black = rp[x, y] < 128
            blacks += black
            same += black == (gp[x, y] < 128)
    share = 100.0 * same / compared
    print('card %d: %.2f%% of %d pixels' % (n, share, compared))
    # Enough of the card is compared, and the rendering has something on it.
    if compared < w * h // 2 or blacks < 1000 or share < floor:
        print('FAILED: card %d matches %.2f%%, below %.1f%%' % (n, share, floor))
        failures += 1
sys.exit(1 if failures else 0)
PY
