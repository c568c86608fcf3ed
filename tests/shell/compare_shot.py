#!/usr/bin/env python3
"""Compares a PNG snapshot of the engine's screen with a dump of an X screen (xwd).

compare_shot.py SNAP.png SHOT.xwd: exit 0 when every pixel of the PNG equals the pixel at
the same place of the X screen's top-left corner, else prints the first difference.
"""
import struct
import sys
import zlib


def readpng(path):
    data = open(path, 'rb').read()
    assert data[:8] == b'\x89PNG\r\n\x1a\n', 'not a PNG'
    pos, idat, width = 8, b'', 0
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b'IHDR':
            width, height, depth, ctype = struct.unpack('>IIBB', body[:10])
            assert depth == 8 and ctype in (2, 6), 'unexpected PNG format'
            bpp = 3 if ctype == 2 else 4
        elif kind == b'IDAT':
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else b if pb <= pc else c
                line[i] = (line[i] + pred) & 255
        rows.append([tuple(line[x * bpp:x * bpp + 3]) for x in range(width)])
        prev = line
    return width, height, rows


def readxwd(path):
    data = open(path, 'rb').read()
    fields = struct.unpack('>25I', data[:100])
    header, width, height = fields[0], fields[4], fields[5]
    byteorder, bpp, bpl, ncolors = fields[7], fields[11], fields[12], fields[19]
    assert bpp == 32, 'expected 32 bits per pixel'
    pixels = data[header + ncolors * 12:]
    fmt = '<I' if byteorder == 0 else '>I'

    def pixel(x, y):
        v = struct.unpack_from(fmt, pixels, y * bpl + x * 4)[0]
        return ((v >> 16) & 255, (v >> 8) & 255, v & 255)
    return width, height, pixel


def main():
    w, h, rows = readpng(sys.argv[1])
    xw, xh, pixel = readxwd(sys.argv[2])
    if xw < w or xh < h:
        print('the X screen is smaller than the snapshot')
        return 1
    for y in range(h):
        for x in range(w):
            if rows[y][x] != pixel(x, y):
                print('first difference at %d,%d: snapshot %s, window %s'
                      % (x, y, rows[y][x], pixel(x, y)))
                return 1
    print('%d by %d pixels match' % (w, h))
    return 0


if __name__ == '__main__':
    sys.exit(main())
