#!/usr/bin/python3
"""The pictures of the magnify snapshot test (magnifyshot.sh), drawn with PIL alone.

magnifyshot.py fixture OUT.png        the 48 by 48 picture the image imports
magnifyshot.py reference FIX OUT.png  what the magnifier must show: the magnified part of
                                      the picture read from FIX, with the painted pixels,
                                      each pixel 8 by 8
magnifyshot.py same A.png B.png       exit 0 when both have the same pixels
magnifyshot.py compare SHOT REF FIX   the screen SHOT against REF in the magnifier, and on
                                      the card the picture of FIX with the painted pixels
                                      inside the striped frame of the 8 rings
"""
import sys

from PIL import Image

SIZE = 48
PART = (8, 8, 32, 32)          # the magnified part of the image: x, y, width, height
ZOOM = 8
# Painted with the pencil: the first three in the magnifier, the last on the card.
PAINTED = [(8, 8), (13, 12), (30, 25), (20, 30)]
PEN = (255, 0, 0)
IMAGE_AT = (20, 42)            # the image's corner on the screen (the card starts at 0,22)
MAGNIFIER_AT = (300, 100)
# The window covers the last column and row of the magnifier with its border and grow box.
SHOWN = 29


def fixture(path):
    im = Image.new('RGB', (SIZE, SIZE))
    for y in range(SIZE):
        for x in range(SIZE):
            im.putpixel((x, y), ((x * 5) & 255, (y * 5) & 255,
                                 255 if (x // 4 + y // 4) % 2 else 64))
    im.save(path)


def painted(fix):
    im = Image.open(fix).convert('RGB')
    for p in PAINTED:
        im.putpixel(p, PEN)
    return im


def reference(fix, path):
    x, y, w, h = PART
    painted(fix).crop((x, y, x + w, y + h)).resize((w * ZOOM, h * ZOOM), Image.NEAREST).save(path)


def first_difference(a, at_a, b, at_b, w, h):
    for y in range(h):
        for x in range(w):
            pa = a.getpixel((at_a[0] + x, at_a[1] + y))
            pb = b.getpixel((at_b[0] + x, at_b[1] + y))
            if pa != pb:
                return x, y, pa, pb
    return None


def same(pa, pb):
    a, b = Image.open(pa).convert('RGB'), Image.open(pb).convert('RGB')
    if a.size != b.size:
        print('sizes differ: %s and %s' % (a.size, b.size))
        return 1
    d = first_difference(a, (0, 0), b, (0, 0), a.size[0], a.size[1])
    if d:
        print('%s and %s differ first at %d,%d: %s against %s' % ((pa, pb) + d))
        return 1
    return 0


def ring_colour(d, phase):
    # Ring n = 8 is the innermost; black when (n + phase - 1) & 2.
    n = ZOOM + 1 - d
    return (0, 0, 0) if (n + phase - 1) & 2 else (255, 255, 255)


def compare(shot, ref, fix):
    screen = Image.open(shot).convert('RGB')
    want = Image.open(ref).convert('RGB')
    status = 0
    d = first_difference(screen, MAGNIFIER_AT, want, (0, 0), SHOWN * ZOOM, SHOWN * ZOOM)
    if d:
        print('magnifier: first difference at %d,%d: screen %s, reference %s' % d)
        status = 1
    picture = painted(fix)
    x0, y0 = IMAGE_AT[0] + PART[0], IMAGE_AT[1] + PART[1]
    d = first_difference(screen, (x0, y0), picture, PART[:2], PART[2], PART[3])
    if d:
        print('card: first difference in the magnified part at %d,%d: screen %s, picture %s' % d)
        status = 1
    # The frame: every pixel of ring d (1 to 8 outside the part) of one colour, the stripes
    # of one phase of the marching ants.
    rings = {}
    for y in range(y0 - ZOOM, y0 + PART[3] + ZOOM):
        for x in range(x0 - ZOOM, x0 + PART[2] + ZOOM):
            d = max(x0 - x, x - (x0 + PART[2] - 1), y0 - y, y - (y0 + PART[3] - 1))
            if d >= 1:
                rings.setdefault(d, set()).add(screen.getpixel((x, y)))
    phases = [p for p in range(8)
              if all(rings.get(d) == {ring_colour(d, p)} for d in range(1, ZOOM + 1))]
    if not phases:
        print('card: the frame is not 8 striped rings: %s'
              % [sorted(rings.get(d, ())) for d in range(1, ZOOM + 1)])
        status = 1
    return status


def main():
    what = sys.argv[1]
    if what == 'fixture':
        fixture(sys.argv[2])
        return 0
    if what == 'reference':
        reference(sys.argv[2], sys.argv[3])
        return 0
    if what == 'same':
        return same(sys.argv[2], sys.argv[3])
    return compare(sys.argv[2], sys.argv[3], sys.argv[4])


if __name__ == '__main__':
    sys.exit(main())
