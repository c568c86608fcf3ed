#!/usr/bin/python3
# An image file's pixels as independent decoders see them, for the image tests: prints
# "WIDTH HEIGHT" and then the RGBA bytes of every row in hexadecimal. XBM and XPM files go
# through netpbm, JPEG files through djpeg, everything else through PIL; a second argument
# picks a frame of an animation (PIL composites it onto the frames before).
import io
import os
import subprocess
import sys
import tempfile

from PIL import Image

path = sys.argv[1]
frame = int(sys.argv[2]) if len(sys.argv) > 2 else 0


def run(*args):
    return subprocess.run(args, capture_output=True, check=True).stdout


if path.endswith('.xbm'):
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
    if frame:
        im.seek(frame)
im = im.convert('RGBA')
sys.stdout.write('%d %d\n' % im.size)
sys.stdout.write(im.tobytes().hex())
