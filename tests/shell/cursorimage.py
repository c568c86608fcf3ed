#!/usr/bin/env python3
"""The pointer as the X server on $DISPLAY shows it now, read through the XFixes extension.

  cursorimage.py           prints the hot spot, then one line a row: '#' for an opaque
                           dark pixel, 'o' for an opaque light one, '.' for a clear one
  cursorimage.py png TEXT FILE
                           writes the picture drawn in file TEXT in those characters as
                           a PNG file, for an image to make a cursor of
"""
import ctypes
import ctypes.util
import sys


class XFixesCursorImage(ctypes.Structure):
    _fields_ = [
        ("x", ctypes.c_short),
        ("y", ctypes.c_short),
        ("width", ctypes.c_ushort),
        ("height", ctypes.c_ushort),
        ("xhot", ctypes.c_ushort),
        ("yhot", ctypes.c_ushort),
        ("cursor_serial", ctypes.c_ulong),
        ("pixels", ctypes.POINTER(ctypes.c_ulong)),
        ("atom", ctypes.c_ulong),
        ("name", ctypes.c_char_p),
    ]


def library(name, fallback):
    path = ctypes.util.find_library(name) or fallback
    return ctypes.CDLL(path)


def pixelchar(argb):
    alpha = (argb >> 24) & 0xFF
    if alpha == 0:
        return "."
    # The pixels are premultiplied: a light pixel has colour near its alpha.
    red, green, blue = (argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF
    return "o" if red + green + blue > 3 * alpha // 2 else "#"


def show():
    x11 = library("X11", "libX11.so.6")
    xfixes = library("Xfixes", "libXfixes.so.3")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x11.XFree.argtypes = [ctypes.c_void_p]
    xfixes.XFixesQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                            ctypes.POINTER(ctypes.c_int)]
    xfixes.XFixesGetCursorImage.restype = ctypes.POINTER(XFixesCursorImage)
    xfixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        print("cannot open the display", file=sys.stderr)
        return 1
    event, error = ctypes.c_int(), ctypes.c_int()
    if not xfixes.XFixesQueryExtension(display, ctypes.byref(event), ctypes.byref(error)):
        print("the display has no XFixes", file=sys.stderr)
        return 1
    image = xfixes.XFixesGetCursorImage(display)
    if not image:
        print("no cursor image", file=sys.stderr)
        return 1
    c = image.contents
    lines = ["hot %d,%d" % (c.xhot, c.yhot)]
    for y in range(c.height):
        lines.append("".join(pixelchar(c.pixels[y * c.width + x] & 0xFFFFFFFF)
                             for x in range(c.width)))
    x11.XFree(image)
    x11.XCloseDisplay(display)
    print("\n".join(lines))
    return 0


def png(text, path):
    from PIL import Image
    # Clear pixels are black, as a cursor must not show them.
    colours = {"#": (0, 0, 0, 255), "o": (255, 255, 255, 255), ".": (0, 0, 0, 0)}
    with open(text) as f:
        rows = [line.rstrip("\n") for line in f if line.strip()]
    picture = Image.new("RGBA", (len(rows[0]), len(rows)))
    for y, row in enumerate(rows):
        for x, ch in enumerate(row):
            picture.putpixel((x, y), colours[ch])
    picture.save(path)
    return 0


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "png":
        sys.exit(png(sys.argv[2], sys.argv[3]))
    sys.exit(show())
