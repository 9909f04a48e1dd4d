#!/usr/bin/env python3
"""Draws the programs' icon and writes it as a Windows .ico file.

The icon is drawn here from a few shapes (a blue rounded square, a white magnifying glass and a
green tick inside its lens), so the build needs no image files: 16, 24, 32 and 48 pixel images as
32-bit bitmaps and a 256 pixel image as PNG, the sizes Windows shows in title bars, the taskbar
and Explorer. The output is the same on every run.

Usage: make_icon.py OUTPUT.ico
"""

import math
import struct
import sys
import zlib

SIZES = (16, 24, 32, 48, 256)
SUPERSAMPLE = 4  # samples per pixel on each axis, for smooth edges

BLUE_TOP = (42, 111, 168)
BLUE_BOTTOM = (23, 74, 117)
WHITE = (255, 255, 255)
GREEN = (61, 220, 132)


def in_rounded_square(x, y, lo=0.06, hi=0.94, radius=0.18):
    cx = min(max(x, lo + radius), hi - radius)
    cy = min(max(y, lo + radius), hi - radius)
    return lo <= x <= hi and lo <= y <= hi and (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def near_segment(x, y, a, b, half_width):
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    px, py = ax + t * dx, ay + t * dy
    return (x - px) ** 2 + (y - py) ** 2 <= half_width ** 2


def in_lens_ring(x, y):
    d = math.hypot(x - 0.43, y - 0.41)
    return 0.165 <= d <= 0.245


def in_handle(x, y):
    return near_segment(x, y, (0.60, 0.58), (0.79, 0.77), 0.06)


def in_tick(x, y):
    w = 0.04
    return near_segment(x, y, (0.33, 0.42), (0.41, 0.50), w) or near_segment(
        x, y, (0.41, 0.50), (0.54, 0.33), w)


def colour_at(x, y):
    """The colour and opacity of one sample at (x, y), both in 0..1 from the top left."""
    if in_tick(x, y):
        return GREEN, 1.0
    if in_lens_ring(x, y) or in_handle(x, y):
        return WHITE, 1.0
    if in_rounded_square(x, y):
        top, bottom = BLUE_TOP, BLUE_BOTTOM
        return tuple(round(t + (b - t) * y) for t, b in zip(top, bottom)), 1.0
    return (0, 0, 0), 0.0


def render(size):
    """Rows of (r, g, b, a) pixels, top row first, alpha not premultiplied."""
    rows = []
    n = SUPERSAMPLE
    for py in range(size):
        row = []
        for px in range(size):
            r = g = b = a = 0.0
            for sy in range(n):
                for sx in range(n):
                    (cr, cg, cb), ca = colour_at((px + (sx + 0.5) / n) / size,
                                                 (py + (sy + 0.5) / n) / size)
                    r += cr * ca
                    g += cg * ca
                    b += cb * ca
                    a += ca
            if a == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append((round(r / a), round(g / a), round(b / a), round(255 * a / (n * n))))
        rows.append(row)
    return rows


def png(rows):
    size = len(rows)
    raw = b"".join(b"\0" + bytes(c for pixel in row for c in pixel) for row in rows)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def bitmap(rows):
    """A 32-bit icon bitmap: the header (height doubled for the mask), the pixels bottom row first
    in BGRA, and an all-clear mask (the alpha channel decides)."""
    size = len(rows)
    pixels = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for (r, g, b, a) in row)
    mask_row = ((size + 31) // 32) * 4
    mask = bytes(mask_row * size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(pixels) + len(mask),
                         0, 0, 0, 0)
    return header + pixels + mask


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    images = [png(render(s)) if s >= 256 else bitmap(render(s)) for s in SIZES]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in zip(SIZES, images):
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b"".join(images)
    with open(sys.argv[1], "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
