#!/usr/bin/python3
# An image file's pixels as independent decoders see them, for the image tests: prints
# "WIDTH HEIGHT" and then the RGBA bytes of every row in hexadecimal. XBM and XPM files go
# through netpbm, JPEG files through djpeg, GIF files through giflib's giftext and netpbm's
# giftopnm, everything else through PIL. A second argument picks a frame of a GIF, or "all"
# prints every frame, each as a picture of its own.
import io
import os
import re
import subprocess
import sys
import tempfile

from PIL import Image

path = sys.argv[1]
frame = sys.argv[2] if len(sys.argv) > 2 else '0'


def run(*args):
    return subprocess.run(args, capture_output=True, check=True).stdout


def pnms(data):
    """The pictures of concatenated raw PBM and PPM files: (width, height, samples)."""
    out = []
    at = 0
    while at < len(data):
        m = re.compile(rb'P([46])\s+(\d+)\s+(\d+)\s').match(data, at)
        if m is None:
            break
        kind, w, h = m.group(1), int(m.group(2)), int(m.group(3))
        at = m.end()
        if kind == b'6':
            m = re.compile(rb'(\d+)\s').match(data, at)
            at = m.end()
            n = w * h * 3
            px = [(data[i] << 16 | data[i + 1] << 8 | data[i + 2]) for i in range(at, at + n, 3)]
        else:
            row = (w + 7) // 8
            n = row * h
            px = [data[at + y * row + x // 8] >> (7 - x % 8) & 1 for y in range(h) for x in range(w)]
        out.append((w, h, px))
        at += n
    return out


def gifframes(path):
    """A GIF's frames as the 89a rules coalesce them: each block drawn over the canvas of
    the logical screen, its transparent pixels leaving the canvas as it was; then its
    disposal: 2 clears the block's rectangle to transparent, 3 puts back the canvas from
    before the block. The canvas starts transparent. A graphic control serves the block
    after it."""
    text = run('giftext', path).decode('latin-1')
    m = re.search(r'Screen Size - Width = (\d+), Height = (\d+)', text)
    sw, sh = int(m.group(1)), int(m.group(2))
    blocks = []
    control = None
    for line in text.splitlines():
        m = re.search(r'Disposal Mode: (\d+)', line)
        if m:
            control = {'disposal': int(m.group(1)), 'transparent': False}
        if 'Transparency on: yes' in line:
            control['transparent'] = True
        m = re.search(r'Image Size - Left = (\d+), Top = (\d+), Width = (\d+), Height = (\d+)', line)
        if m:
            block = [int(v) for v in m.groups()]
            blocks.append((block, control or {'disposal': 0, 'transparent': False}))
            control = None
    with tempfile.TemporaryDirectory() as d:
        alpha = os.path.join(d, 'alpha.pbm')
        colours = pnms(run('giftopnm', '-image=all', '-alphaout=' + alpha, path))
        with open(alpha, 'rb') as f:
            alphas = pnms(f.read())
    if not (len(blocks) == len(colours) == len(alphas)):
        sys.exit('giftext and giftopnm disagree on the blocks of ' + path)
    frames = []
    canvas = [0] * (sw * sh)
    for n, ((left, top, w, h), control) in enumerate(blocks):
        saved = list(canvas)
        rgb, hidden = colours[n][2], alphas[n][2]
        for y in range(h):
            for x in range(w):
                if control['transparent'] and hidden[y * w + x]:
                    continue
                if left + x < sw and top + y < sh:
                    canvas[(top + y) * sw + left + x] = 0xFF000000 | rgb[y * w + x]
        frames.append(Image.frombytes('RGBA', (sw, sh), b''.join(
            bytes((p >> 16 & 255, p >> 8 & 255, p & 255, p >> 24)) for p in canvas)))
        if control['disposal'] == 2:
            for y in range(top, min(top + h, sh)):
                for x in range(left, min(left + w, sw)):
                    canvas[y * sw + x] = 0
        elif control['disposal'] == 3:
            canvas = saved
    return frames


def show(im):
    im = im.convert('RGBA')
    sys.stdout.write('%d %d\n' % im.size)
    sys.stdout.write(im.tobytes().hex() + '\n')


if path.endswith('.gif'):
    frames = gifframes(path)
    if frame == 'all':
        for im in frames:
            show(im)
        sys.exit()
    im = frames[int(frame)]
elif path.endswith('.xbm'):
    im = Image.open(io.BytesIO(run('xbmtopbm', path)))
elif path.endswith('.xpm'):
    # netpbm refuses colour lines with several keys, which PIL reads.
    try:
        with tempfile.TemporaryDirectory() as d:
            alpha = os.path.join(d, 'alpha.pgm')
            im = Image.open(io.BytesIO(run('xpmtoppm', '--alphaout=' + alpha, path))).convert('RGB')
            im.putalpha(Image.open(alpha).convert('L'))
    except subprocess.CalledProcessError:
        im = Image.open(path)
elif path.endswith('.jpg'):
    im = Image.open(io.BytesIO(run('djpeg', '-pnm', path)))
else:
    im = Image.open(path)
    if frame != '0':
        im.seek(int(frame))
show(im)
