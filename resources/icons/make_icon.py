#!/usr/bin/env python3
"""Draws the application icon (the driver-on-a-baffle of AcMainWndIcon) at 128 x 128 pixels
for desktop menus and file managers, and writes it as quorvel.png beside this script.

Run from anywhere: python3 resources/icons/make_icon.py  (standard library only). The shapes
are the ones resources/make_images.py draws at 32 pixels, evaluated on a four times finer
grid, so the large icon stays the same picture with smooth edges.
"""

import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(HERE))
import make_images  # noqa: E402

SCALE = 4


class ScaledPicture(make_images.Picture):
    """A picture SCALE times larger that takes coordinates of the 32-pixel drawing."""

    def __init__(self, width, height, background=None):
        super().__init__(width * SCALE, height * SCALE, background)

    def fill(self, shape, colour, clip=None):
        rgb = make_images.hex_rgb(colour)
        x0, y0, x1, y1 = [v * SCALE for v in clip] if clip else (0, 0, self.w, self.h)
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                # Distances of the small drawing, in pixels of the large one.
                d = shape((x + 0.5) / SCALE, (y + 0.5) / SCALE) * SCALE
                self.blend(x, y, rgb, max(0.0, min(1.0, 0.5 - d)))


def write_png(path, pic):
    rows = []
    for row in pic.px:
        line = bytearray(b'\0')
        for r, g, b, a in row:
            line += bytes(round(v * 255) for v in (r, g, b, a))
        rows.append(bytes(line))

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    with open(path, 'wb') as out:
        out.write(b'\x89PNG\r\n\x1a\n'
                  + chunk(b'IHDR', struct.pack('>IIBBBBB', pic.w, pic.h, 8, 6, 0, 0, 0))
                  + chunk(b'IDAT', zlib.compress(b''.join(rows), 9)) + chunk(b'IEND', b''))


def main():
    make_images.Picture = ScaledPicture
    write_png(os.path.join(HERE, 'quorvel.png'), make_images.main_icon())


if __name__ == '__main__':
    main()
