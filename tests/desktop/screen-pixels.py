#!/usr/bin/python3
# What the X server shows, read back: the count of pixels that are not black in a
# rectangle of the screen, and the brightest grey among them.
#   screen-pixels.py X Y WIDTH HEIGHT          prints: lit brightest
#   screen-pixels.py digest X Y WIDTH HEIGHT   prints a digest of the rectangle's pixels
#   screen-pixels.py darkest X Y WIDTH HEIGHT  prints the darkest pixel's brightest channel
import ctypes
import ctypes.util
import hashlib
import sys


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int), ("format", ctypes.c_int),
                ("data", ctypes.POINTER(ctypes.c_ubyte)), ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


def main():
    mode = sys.argv[1] if sys.argv[1] in ("digest", "darkest") else "lit"
    x, y, width, height = (int(v) for v in sys.argv[1 if mode == "lit" else 2:][:4])
    digest = mode == "digest"
    xlib = ctypes.CDLL(ctypes.util.find_library("X11"))
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XDefaultRootWindow.restype = ctypes.c_ulong
    xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    xlib.XGetImage.restype = ctypes.POINTER(XImage)
    xlib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                               ctypes.c_ulong, ctypes.c_int]
    display = xlib.XOpenDisplay(None)
    if not display:
        return 2
    image = xlib.XGetImage(display, xlib.XDefaultRootWindow(display), x, y, width, height, 0xFFFFFFFF, 2)  # ZPixmap
    if not image or image.contents.bits_per_pixel != 32:
        return 2
    picture = image.contents
    data = ctypes.string_at(picture.data, picture.bytes_per_line * picture.height)
    if digest:
        print(hashlib.sha1(data).hexdigest())
        return 0
    if mode == "darkest":
        darkest = 255
        for row in range(picture.height):
            line = data[row * picture.bytes_per_line: row * picture.bytes_per_line + picture.width * 4]
            for at in range(0, len(line), 4):
                darkest = min(darkest, max(line[at], line[at + 1], line[at + 2]))
        print(darkest)
        return 0
    lit = brightest = 0
    for row in range(picture.height):
        line = data[row * picture.bytes_per_line: row * picture.bytes_per_line + picture.width * 4]
        for at in range(0, len(line), 4):
            grey = max(line[at], line[at + 1], line[at + 2])
            if grey:
                lit += 1
                brightest = max(brightest, grey)
    print(lit, brightest)
    return 0


sys.exit(main())
