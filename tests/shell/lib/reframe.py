#!/usr/bin/env python3
# Treats the X window whose name is argv[1] as a window manager that restarts over and
# over would, argv[2] times: each time a new frame, the window reparented into it and moved
# there (a real ConfigureNotify, whose handling asks the server for the window's parent
# and then about that parent), then back to the root and the frame destroyed, so that a
# frame named in the handling is often gone by then. With argv[2] "framed" it only says
# (status 0) whether the window's parent is a frame rather than the root. Exits 1 when no
# such window shows, and when one of its own requests fails (the window gone).
import ctypes
import sys

x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                         ctypes.POINTER(ctypes.c_ulong),
                         ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                         ctypes.POINTER(ctypes.c_uint)]
x.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
x.XCreateSimpleWindow.restype = ctypes.c_ulong
x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                  ctypes.c_uint, ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong,
                                  ctypes.c_ulong]
x.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XReparentWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                              ctypes.c_int]
x.XMoveWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int]
x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]


def tree(d, w):
    root, parent = ctypes.c_ulong(), ctypes.c_ulong()
    children, n = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
    if not x.XQueryTree(d, w, ctypes.byref(root), ctypes.byref(parent),
                        ctypes.byref(children), ctypes.byref(n)):
        return parent.value, []
    return parent.value, [children[i] for i in range(n.value)]


def windows(d, w):
    for c in tree(d, w)[1]:
        yield c
        yield from windows(d, c)


d = x.XOpenDisplay(None)
if not d:
    sys.exit("can't open the display")
root = x.XDefaultRootWindow(d)
target = None
for w in windows(d, root):
    name = ctypes.c_char_p()
    if x.XFetchName(d, w, ctypes.byref(name)) and name.value == sys.argv[1].encode():
        target = w
        break
if target is None:
    sys.exit(1)
if sys.argv[2] == "framed":
    sys.exit(0 if tree(d, target)[0] != root else 1)
for i in range(int(sys.argv[2])):
    frame = x.XCreateSimpleWindow(d, root, 0, 0, 1030, 790, 0, 0, 0)
    x.XMapWindow(d, frame)
    x.XReparentWindow(d, target, frame, 2, 20)
    x.XMoveWindow(d, target, 3, 21)
    x.XReparentWindow(d, target, root, 0, 0)
    x.XDestroyWindow(d, frame)
    # One frame at a time reaches the server, as the engine handles each.
    x.XSync(d, 0)
x.XCloseDisplay(d)
