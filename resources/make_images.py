#!/usr/bin/env python3
"""Draws Quorvel's icons and logo and writes them as XPM pictures: the icons into
resources/icons/<name>.xpm, the logo into resources/bitmaps/velmoralogo.xpm. The build
compiles those files into the program (resources/images.cmake); it never runs this script.

Run from anywhere: python3 resources/make_images.py  (standard library only);
with --preview DIR it writes enlarged PNG previews into DIR instead.
Shapes are signed-distance functions in pixel units; an icon pixel takes the share of a
shape that covers it (smooth edges), the one-bit logo takes a shape wherever it covers the
pixel's centre.

Each picture is also drawn at twice its size for high-density screens, into icons/2x and
bitmaps/2x: the same shapes sampled on the finer grid, so curves and edges are as smooth there
as at 1x, and the crisp lines of the button bevels twice as wide, as the program shows them.
"""

import math
import os
import sys

# ---- Shapes: signed distance in pixels, negative inside ----------------------------------


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ring(cx, cy, r, width):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - width / 2


def box(x0, y0, x1, y1):
    cx, cy, hx, hy = (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2, (y1 - y0) / 2

    def d(x, y):
        qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
        outside = math.hypot(max(qx, 0), max(qy, 0))
        return outside + min(max(qx, qy), 0)
    return d


def rounded_box(x0, y0, x1, y1, r):
    inner = box(x0 + r, y0 + r, x1 - r, y1 - r)
    return lambda x, y: inner(x, y) - r


def _segment_distance(x, y, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy
    t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / length2))
    return math.hypot(x - ax - t * dx, y - ay - t * dy)


def stroke(points, width):
    """A polyline with round ends and joins."""
    segs = list(zip(points, points[1:])) or [(points[0], points[0])]

    def d(x, y):
        return min(_segment_distance(x, y, a[0], a[1], b[0], b[1]) for a, b in segs) - width / 2
    return d


def arc(cx, cy, r, start_deg, end_deg, width):
    """An arc with round ends, counter-clockwise from start to end, angles of the y-up plane
    (on the y-down picture: 90 degrees is straight up)."""
    a0 = math.radians(start_deg)
    sweep = math.radians((end_deg - start_deg) % 360 or 360)
    ends = [(cx + r * math.cos(a), cy - r * math.sin(a)) for a in (a0, a0 + sweep)]

    def d(x, y):
        ang = math.atan2(-(y - cy), x - cx)
        if (ang - a0) % (2 * math.pi) <= sweep:
            return abs(math.hypot(x - cx, y - cy) - r) - width / 2
        return min(math.hypot(x - ex, y - ey) for ex, ey in ends) - width / 2
    return d


def polygon(points):
    n = len(points)

    def d(x, y):
        dist = min(_segment_distance(x, y, *points[i], *points[(i + 1) % n]) for i in range(n))
        inside = False
        for i in range(n):
            (x0, y0), (x1, y1) = points[i], points[(i + 1) % n]
            if (y0 > y) != (y1 > y) and x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
                inside = not inside
        return -dist if inside else dist
    return d


def union(*shapes):
    return lambda x, y: min(s(x, y) for s in shapes)


def subtract(a, b):
    return lambda x, y: max(a(x, y), -b(x, y))


def intersect(a, b):
    return lambda x, y: max(a(x, y), b(x, y))


# ---- Pictures ---------------------------------------------------------------------------

# Picture pixels per pixel of the drawing's coordinates: 1 for the pictures themselves, 2 for
# their high-density images. Every coordinate below stays in 1x pixels.
SCALE = 1


def hex_rgb(text):
    return tuple(int(text[i:i + 2], 16) / 255 for i in (1, 3, 5))


class Picture:
    """Straight-alpha colour picture; None-alpha pixels stay transparent in the XPM."""

    def __init__(self, width, height, background=None):
        self.s = SCALE
        self.w, self.h = width * self.s, height * self.s
        rgb = hex_rgb(background) if background else (0, 0, 0)
        alpha = 1.0 if background else 0.0
        self.px = [[list(rgb) + [alpha] for _ in range(self.w)] for _ in range(self.h)]

    def blend(self, x, y, rgb, cover):
        if cover <= 0 or not (0 <= x < self.w and 0 <= y < self.h):
            return
        p = self.px[y][x]
        a = cover + p[3] * (1 - cover)
        for i in range(3):
            p[i] = (rgb[i] * cover + p[i] * p[3] * (1 - cover)) / a
        p[3] = a

    def set(self, x, y, colour):
        """The pixel (x, y) of the drawing's coordinates: a block of SCALE x SCALE pixels."""
        s = self.s
        for py in range(y * s, y * s + s):
            for px in range(x * s, x * s + s):
                self.blend(px, py, hex_rgb(colour), 1.0)

    def fill(self, shape, colour, clip=None):
        rgb = hex_rgb(colour)
        s = self.s
        x0, y0, x1, y1 = tuple(v * s for v in clip) if clip else (0, 0, self.w, self.h)
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                cover = max(0.0, min(1.0, 0.5 - shape((x + 0.5) / s, (y + 0.5) / s) * s))
                self.blend(x, y, rgb, cover)

    def rect(self, x0, y0, x1, y1, colour):
        """Pixels x0..x1, y0..y1 inclusive, crisp."""
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, colour)

    def hline(self, x0, x1, y, colour):
        self.rect(x0, y, x1, y, colour)

    def vline(self, x, y0, y1, colour):
        self.rect(x, y0, x, y1, colour)

    def colours(self):
        """Each pixel as '#RRGGBB' or None (transparent)."""
        out = []
        for row in self.px:
            line = []
            for r, g, b, a in row:
                if a < 0.08:
                    line.append(None)
                else:
                    line.append('#%02X%02X%02X' % tuple(round(c * 255) for c in (r, g, b)))
            out.append(line)
        return out


class Bitmap:
    """One bit per pixel: white where a shape covers the pixel's centre."""

    def __init__(self, width, height):
        self.s = SCALE
        self.w, self.h = width * self.s, height * self.s
        self.bits = [[False] * self.w for _ in range(self.h)]

    def paint(self, shape, white=True):
        s = self.s
        for y in range(self.h):
            for x in range(self.w):
                if shape((x + 0.5) / s, (y + 0.5) / s) <= 0:
                    self.bits[y][x] = white

    def colours(self):
        return [['#FFFFFF' if b else '#000000' for b in row] for row in self.bits]


# ---- Plot buttons -------------------------------------------------------------------------

FRAME = '#262B33'
UP_FACE, DOWN_FACE = '#DCE0E6', '#B9BFC8'
HILITE, HILITE2 = '#FFFFFF', '#EEF1F5'
SHADOW, SHADOW2 = '#737A85', '#A3AAB4'
SCREEN, GRID = '#07110C', '#1F3D2C'
SCREEN_DARK_EDGE, SCREEN_LIGHT_EDGE = '#59616D', '#F4F6F9'

# Curve colours after the graph colours on the screen: the current graph green, overlays
# cyan and yellow; brighter, so that they read on a small face.
GREEN, CYAN, AMBER, MAGENTA = '#3CFF5A', '#2EE0E6', '#F2D43A', '#F25CF2'


def button(pressed, draw_screen):
    pic = Picture(32, 32, FRAME)
    face = DOWN_FACE if pressed else UP_FACE
    pic.rect(1, 1, 30, 30, face)
    if pressed:
        # Sunken: the shadow falls on the top and left edges inside the frame.
        pic.hline(1, 30, 1, SHADOW); pic.vline(1, 1, 30, SHADOW)
        pic.hline(2, 30, 2, SHADOW2); pic.vline(2, 2, 30, SHADOW2)
    else:
        pic.hline(1, 29, 1, HILITE); pic.vline(1, 1, 29, HILITE)
        pic.hline(2, 28, 2, HILITE2); pic.vline(2, 2, 28, HILITE2)
        pic.hline(1, 30, 30, SHADOW); pic.vline(30, 1, 30, SHADOW)
        pic.hline(2, 29, 29, SHADOW2); pic.vline(29, 2, 29, SHADOW2)
    off = 1 if pressed else 0
    # The little screen: sunken into the face, dark like the graph area of the main window.
    x0, y0, x1, y1 = 5 + off, 5 + off, 26 + off, 26 + off
    pic.hline(x0, x1, y0, SCREEN_DARK_EDGE); pic.vline(x0, y0, y1, SCREEN_DARK_EDGE)
    pic.hline(x0, x1, y1, SCREEN_LIGHT_EDGE); pic.vline(x1, y0, y1, SCREEN_LIGHT_EDGE)
    pic.rect(x0 + 1, y0 + 1, x1 - 1, y1 - 1, SCREEN)
    inner = (x0 + 1, y0 + 1, x1, y1)  # clip: pixels x0+1 .. x1-1
    draw_screen(pic, x0 + 1, y0 + 1, 20, inner)
    return pic


def screen_grid(pic, ox, oy, size, steps=(5, 10, 15)):
    for s in steps:
        for i in range(size):
            if i % 2 == 0:
                pic.set(ox + s, oy + i, GRID)
                pic.set(ox + i, oy + s, GRID)


def curve(fn, ox, oy, size, samples=48, x_from=0.0, x_to=1.0):
    """Points of y = fn(t) for t in [x_from, x_to], both in 0..1 of the screen, y up."""
    pts = []
    for i in range(samples + 1):
        t = x_from + (x_to - x_from) * i / samples
        pts.append((ox + 0.5 + t * (size - 1), oy + 0.5 + (1 - fn(t)) * (size - 1)))
    return pts


def band_pass_db(t, lo=0.16, hi=0.80):
    """A two-way speaker's level on a log axis: 2nd-order roll-offs at both ends."""
    f = 10 ** (3 * t)  # three decades across the screen
    flo, fhi = 10 ** (3 * lo), 10 ** (3 * hi)
    s = complex(0, f)
    h = (s / flo) ** 2 / ((s / flo) ** 2 + 1.4 * (s / flo) + 1)
    h *= 1 / ((s / fhi) ** 2 + 1.4 * (s / fhi) + 1)
    h *= 1 + 0.12 * math.exp(-((t - 0.52) / 0.09) ** 2)  # a gentle presence bump
    return 20 * math.log10(abs(h))


def amplitude_screen(pic, ox, oy, size, clip):
    screen_grid(pic, ox, oy, size)
    level = lambda t: 0.72 + band_pass_db(t) / 40
    pic.fill(stroke(curve(level, ox, oy, size), 1.7), GREEN, clip)


def phase_screen(pic, ox, oy, size, clip):
    screen_grid(pic, ox, oy, size, (10,))
    # Phase lag growing with frequency, wrapped to +-180 degrees: three falling ramps.
    for start, end in ((0.0, 0.30), (0.30, 0.62), (0.62, 0.96)):
        ramp = lambda t, a=start, b=end: 0.88 - 0.76 * (t - a) / (b - a)
        pic.fill(stroke(curve(ramp, ox, oy, size, 12, start + 0.02, end - 0.02), 1.7), CYAN, clip)
    for t in (0.30, 0.62):  # the wraps, faint
        x = round(ox + t * (size - 1))
        for i in range(3, size - 3, 2):
            pic.set(x, oy + i, '#1B5E62')


def polar_screen(pic, ox, oy, size, clip):
    cx, cy = ox + size / 2, oy + size / 2
    for r in (4.5, 9.0):
        pic.fill(ring(cx, cy, r, 0.9), '#2F6444', clip)
    for a in (0, 45, 90, 135):
        dx, dy = 9.5 * math.cos(math.radians(a)), 9.5 * math.sin(math.radians(a))
        pic.fill(stroke([(cx - dx, cy + dy), (cx + dx, cy - dy)], 0.8), GRID, clip)
    # The forward lobe of a driver, 0 degrees at the top, drawn over the rings.
    pts = []
    for i in range(97):
        a = 2 * math.pi * i / 96
        r = 9.4 * ((1 + math.cos(a)) / 2) ** 4 + 0.6
        pts.append((cx + r * math.sin(a), cy - r * math.cos(a)))
    pic.fill(polygon(pts), '#4A3F0C', clip)
    pic.fill(stroke(pts, 1.5), AMBER, clip)


def directivity_screen(pic, ox, oy, size, clip):
    screen_grid(pic, ox, oy, size)
    # Q rises with frequency once the baffle and the cone get large against the wavelength.
    di = lambda t: 0.16 + 0.68 / (1 + math.exp(-(t - 0.62) * 9)) + 0.05 * t
    pts = curve(di, ox, oy, size)
    pic.fill(polygon(pts + [(ox + size - 0.5, oy + size), (ox + 0.5, oy + size)]), '#4A1B4A', clip)
    pic.fill(stroke(pts, 1.7), MAGENTA, clip)


def selected_screen(pic, ox, oy, size, clip):
    screen_grid(pic, ox, oy, size)
    # Stacked overlays: the same kind of graph, several curves in the slots' colours.
    for shift, lo, hi, colour in ((0.10, 0.20, 0.86, AMBER), (0.0, 0.14, 0.78, CYAN),
                                  (-0.10, 0.10, 0.70, GREEN)):
        level = lambda t, s=shift, a=lo, b=hi: 0.68 + s + band_pass_db(t, a, b) / 48
        pic.fill(stroke(curve(level, ox, oy, size), 1.5), colour, clip)


# ---- Filter symbols ---------------------------------------------------------------------

FILTER_FRAME, FILTER_FACE = '#3A4452', '#F7F9FC'
FILTER_CURVE, FILTER_AREA = '#1D4FA0', '#D3E1F6'


def filter_icon(high_pass):
    pic = Picture(32, 32)
    pic.fill(rounded_box(1, 1, 31, 31, 4), FILTER_FRAME)
    pic.fill(rounded_box(2, 2, 30, 30, 3), FILTER_FACE)
    # The symbol: a slope meeting the flat pass band at a rounded knee (a soft-plus).
    knee, top, slope, soft = 14.5, 10.0, 1.7, 2.0

    def level(x):
        z = (knee - x) / soft
        return top + slope * soft * (z if z > 30 else math.log1p(math.exp(z)))
    pts = [(x, level(x)) for x in (4 + 24 * i / 48 for i in range(49))]
    if not high_pass:
        pts = [(32 - x, y) for x, y in reversed(pts)]
    floor = 27.5
    area = pts + [(pts[-1][0], floor), (pts[0][0], floor)]
    inside = box(2.5, 2.5, 29.5, floor)
    pic.fill(intersect(polygon(area), inside), FILTER_AREA)
    pic.fill(stroke([(4.5, floor), (27.5, floor)], 1.0), '#8C96A4')  # the frequency axis
    pic.fill(intersect(stroke(pts, 2.2), box(3, 3, 29, floor + 1)), FILTER_CURVE)
    return pic


# ---- The application icon: a driver on a baffle ----------------------------------------

def main_icon():
    pic = Picture(32, 32)
    # The baffle: a tall front panel, lit from the top left.
    pic.fill(rounded_box(5, 0.5, 27, 31.5, 2.5), '#1B1F25')
    pic.fill(rounded_box(6, 1.5, 26, 30.5, 1.8), '#4A5260')
    pic.fill(rounded_box(7, 2.5, 26, 30.5, 1.5), '#3A414C')
    # Tweeter: a small dome near the top.
    tx, ty = 16.0, 7.5
    pic.fill(circle(tx, ty, 4.6), '#C9CFD6')
    pic.fill(circle(tx, ty, 3.6), '#23272D')
    pic.fill(circle(tx, ty, 2.6), '#8E98A4')
    pic.fill(circle(tx - 0.8, ty - 0.8, 1.1), '#E4E9EF')
    # Woofer: frame, rubber surround, cone, dust cap.
    wx, wy = 16.0, 20.0
    pic.fill(circle(wx, wy, 9.3), '#CDD3DA')
    pic.fill(circle(wx, wy, 8.3), '#15181C')
    pic.fill(ring(wx, wy, 7.0, 1.3), '#3C424B')
    pic.fill(circle(wx, wy, 6.0), '#5B6470')
    pic.fill(intersect(circle(wx, wy, 6.0), circle(wx - 2.5, wy - 2.5, 5.5)), '#6E7885')
    pic.fill(circle(wx, wy, 2.6), '#98A2AE')
    pic.fill(circle(wx - 0.7, wy - 0.7, 1.2), '#D5DBE2')
    # Mounting screws on the frame.
    for a in (45, 135, 225, 315):
        sx = wx + 8.8 * math.cos(math.radians(a))
        sy = wy - 8.8 * math.sin(math.radians(a))
        pic.fill(circle(sx, sy, 0.75), '#5E6570')
    return pic


# ---- The logo: the maker's name under a driver that sends out sound -----------------------

def glyphs(x_height, ascender, sw):
    """Centre-line strokes of a rounded geometric face, in pixels, y up from the baseline.
    Returns {letter: (advance, [shape builder taking (x, baseline) -> shape])}."""
    X, A, h = x_height, ascender, sw / 2
    R = (X - sw) / 2  # bowl radius, centre line
    out = {}

    def bowl(ox, base):
        return ring(ox + h + R, base - X / 2, R, sw)

    def v(ox, base):
        w = 0.86 * A
        return stroke([(ox + h, base - A + h), (ox + w / 2, base - h), (ox + w - h, base - A + h)], sw)
    out['V'] = (0.86 * A, v)

    def e(ox, base):
        cx, cy = ox + h + R, base - X / 2
        return union(arc(cx, cy, R, 0, 318, sw), stroke([(ox + h, cy), (cx + R, cy)], sw))
    out['e'] = (2 * R + sw, e)

    out['l'] = (sw, lambda ox, base: stroke([(ox + h, base - h), (ox + h, base - A + h)], sw))

    def m(ox, base):
        r = 0.40 * X
        top = base - X + h + r
        parts = [stroke([(ox + h, base - h), (ox + h, base - X + h)], sw)]
        for k in range(2):
            cx = ox + h + r + 2 * r * k
            parts.append(arc(cx, top, r, 0, 180, sw))
            parts.append(stroke([(cx + r, top), (cx + r, base - h)], sw))
        return union(*parts)
    out['m'] = (4 * 0.40 * X + sw, m)

    out['o'] = (2 * R + sw, bowl)

    def r_(ox, base):
        r = 0.46 * X
        top = base - X + h + r
        return union(stroke([(ox + h, base - h), (ox + h, base - X + h)], sw),
                     arc(ox + h + r, top, r, 62, 180, sw))
    out['r'] = (0.46 * X * 1.55 + sw, r_)

    def a(ox, base):
        return union(bowl(ox, base),
                     stroke([(ox + sw / 2 + 2 * R, base - h), (ox + sw / 2 + 2 * R, base - X + h)], sw))
    out['a'] = (2 * R + sw, a)
    return out


def word(text, x_height, ascender, sw, tracking, centre_x, baseline):
    face = glyphs(x_height, ascender, sw)
    width = sum(face[c][0] for c in text) + tracking * (len(text) - 1)
    x = centre_x - width / 2
    shapes = []
    for c in text:
        advance, build = face[c]
        shapes.append(build(x, baseline))
        x += advance + tracking
    return shapes, width


def logo():
    bm = Bitmap(300, 400)
    cx, cy = 150.0, 158.0
    # The driver seen from the front: frame with screws, surround, cone rings, dust cap.
    frame = ring(cx, cy, 76, 9)
    screws = union(*[circle(cx + 76 * math.cos(math.radians(a)), cy - 76 * math.sin(math.radians(a)), 2.4)
                     for a in range(45, 360, 90)])
    bm.paint(subtract(frame, screws))
    bm.paint(ring(cx, cy, 61, 6))                      # the rubber surround
    bm.paint(ring(cx, cy, 49, 2.2))                    # cone ribs
    bm.paint(ring(cx, cy, 38, 2.2))
    bm.paint(circle(cx, cy, 25))                       # dust cap
    bm.paint(arc(cx, cy, 17, 105, 165, 3.2), white=False)  # its highlight
    # Sound leaving the driver on both sides.
    for r in (96, 113, 130):
        bm.paint(arc(cx, cy, r, -30, 30, 6))
        bm.paint(arc(cx, cy, r, 150, 210, 6))
    # The name.
    shapes, width = word('Velmora', 31, 44, 6.4, 7.5, 150, 318)
    for s in shapes:
        bm.paint(s)
    # A rule under the name, broken in the middle by a small mark.
    half = width / 2
    bm.paint(stroke([(150 - half, 338), (144, 338)], 2.0))
    bm.paint(stroke([(156, 338), (150 + half, 338)], 2.0))
    bm.paint(circle(150, 338, 2.2))
    return bm


# ---- XPM text ------------------------------------------------------------------------------

CODES = [c for c in (chr(i) for i in range(35, 127)) if c not in '\\"?']


def xpm(name, colours, one_bit=False):
    h, w = len(colours), len(colours[0])
    palette = []
    for row in colours:
        for c in row:
            if c not in palette:
                palette.append(c)
    if one_bit:
        codes, per = {'#000000': '.', '#FFFFFF': '#'}, 1
    else:
        # Transparency first, then the colours in the order they appear.
        palette.sort(key=lambda c: c is not None)
        per = 1 if len(palette) <= len(CODES) else 2
        pool = CODES if per == 1 else [a + b for a in CODES for b in CODES]
        codes = {c: pool[i] for i, c in enumerate(palette)}
    lines = ['"%d %d %d %d",' % (w, h, len(codes), per)]
    for c, code in codes.items():
        lines.append('"%s c %s",' % (code, c or 'None'))
    for row in colours:
        lines.append('"%s",' % ''.join(codes[c] for c in row))
    # A C array, as XPM files are, with the declaration images.cmake expects.
    return '/* XPM */\nstatic const char *const %s[] = {\n%s\n};\n' % (name, '\n'.join(lines))


def png(path, colours, scale):
    """A preview PNG, enlarged, transparent pixels on a checkerboard."""
    import struct
    import zlib
    rows = []
    for y, row in enumerate(colours):
        line = bytearray()
        for x, c in enumerate(row):
            if c is None:
                c = '#C8C8C8' if (x + y) % 2 else '#E8E8E8'
            line += bytes(int(c[i:i + 2], 16) for i in (1, 3, 5)) * scale
        rows += [b'\0' + bytes(line)] * scale
    w, h = len(colours[0]) * scale, len(colours) * scale

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    with open(path, 'wb') as out:
        out.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0))
                  + chunk(b'IDAT', zlib.compress(b''.join(rows))) + chunk(b'IEND', b''))


def pictures():
    """The icons by name, and the logo, drawn at SCALE."""
    icons = [
        ('PlotRespAmpOffIcon', button(False, amplitude_screen)),
        ('PlotRespAmpOnIcon', button(True, amplitude_screen)),
        ('PlotRespPhaseOffIcon', button(False, phase_screen)),
        ('PlotRespPhaseOnIcon', button(True, phase_screen)),
        ('PlotPolarOffIcon', button(False, polar_screen)),
        ('PlotPolarOnIcon', button(True, polar_screen)),
        ('PlotDirOffIcon', button(False, directivity_screen)),
        ('PlotDirOnIcon', button(True, directivity_screen)),
        ('PlotOffIcon', button(False, selected_screen)),
        ('PlotOnIcon', button(True, selected_screen)),
        ('AcMainWndIcon', main_icon()),
        ('HiPassIcon', filter_icon(True)),
        ('LoPassIcon', filter_icon(False)),
    ]
    return icons, logo()


def main():
    global SCALE
    if len(sys.argv) > 2 and sys.argv[1] == '--preview':
        os.makedirs(sys.argv[2], exist_ok=True)
        for SCALE in (1, 2):
            icons, the_logo = pictures()
            tail = '' if SCALE == 1 else '@2x'
            for name, pic in icons:
                png(os.path.join(sys.argv[2], name + tail + '.png'), pic.colours(), 8 // SCALE)
            png(os.path.join(sys.argv[2], 'velmoralogo' + tail + '.png'), the_logo.colours(), 1)
        return
    here = os.path.dirname(os.path.abspath(__file__))
    files = []
    # The 2x images sit in a 2x folder beside the pictures, each declaring <name>2x.
    for SCALE, folder, tail in ((1, '', ''), (2, '2x', '2x')):
        icons, the_logo = pictures()
        files += [(os.path.join(here, 'icons', folder, name + '.xpm'), xpm(name + tail, pic.colours()))
                  for name, pic in icons]
        files.append((os.path.join(here, 'bitmaps', folder, 'velmoralogo.xpm'),
                      xpm('VelmoraLogo' + tail, the_logo.colours(), one_bit=True)))
    for path, text in files:
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'w', newline='\n') as out:
            out.write(text)


if __name__ == '__main__':
    main()
