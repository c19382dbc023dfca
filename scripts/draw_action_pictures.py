#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2027 Lumora developers
# SPDX-License-Identifier: MIT
"""Draws the picture shared when the viewer holds none, as a PNG file:

  PlayStoreSimge.png   the app's badge: a rounded dark tile with a low sun over two hills

Only the standard library is used (zlib for the PNG stream), so the picture can be drawn again
anywhere: python3 scripts/draw_action_pictures.py [assets-folder]
"""

import math
import os
import struct
import sys
import zlib

SIZE = 512
TOP = (40, 44, 60)
BOTTOM = (16, 17, 22)
SUN = (255, 170, 64)
FAR_HILL = (72, 78, 104)
NEAR_HILL = (236, 238, 244)


def write_png(path, width, height, pixels):
    """pixels: rows of (r, g, b, a) tuples, top row first."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for r, g, b, a in row:
            raw.extend((r, g, b, a))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", header))
        out.write(chunk(b"IDAT", zlib.compress(bytes(raw), 9)))
        out.write(chunk(b"IEND", b""))


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def coverage(distance):
    """Anti-aliasing: 1 inside, 0 outside, a one-pixel ramp across the edge (distance < 0 inside)."""
    return max(0.0, min(1.0, 0.5 - distance))


def rounded_square_distance(x, y, size, radius):
    half = size / 2
    qx = abs(x - half) - (half - radius)
    qy = abs(y - half) - (half - radius)
    outside = math.hypot(max(qx, 0), max(qy, 0))
    return outside + min(max(qx, qy), 0) - radius


def hill(x, centre, height, width, base):
    """The top of a smooth hill at column x (a raised cosine)."""
    d = (x - centre) / width
    if abs(d) >= 1:
        return base
    return base - height * (0.5 + 0.5 * math.cos(math.pi * d))


def badge(size=SIZE):
    SIZE = size
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            px, py = x + 0.5, y + 0.5
            colour = mix(TOP, BOTTOM, py / SIZE)
            sun = math.hypot(px - SIZE * 0.62, py - SIZE * 0.46) - SIZE * 0.15
            colour = mix(colour, SUN, coverage(sun))
            glow = max(0.0, 1 - (sun + SIZE * 0.15) / (SIZE * 0.42))
            colour = mix(colour, SUN, 0.18 * glow * glow)
            far = py - hill(px, SIZE * 0.30, SIZE * 0.22, SIZE * 0.45, SIZE * 0.74)
            colour = mix(colour, FAR_HILL, coverage(-far))
            near = py - hill(px, SIZE * 0.72, SIZE * 0.20, SIZE * 0.55, SIZE * 0.86)
            colour = mix(colour, NEAR_HILL, coverage(-near))
            alpha = coverage(rounded_square_distance(px, py, SIZE, SIZE * 0.2))
            row.append((*colour, int(round(255 * alpha))))
        rows.append(row)
    return rows


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "assets")
    folder = os.path.join(root, "Images")
    os.makedirs(folder, exist_ok=True)
    write_png(os.path.join(folder, "PlayStoreSimge.png"), SIZE, SIZE, badge())


if __name__ == "__main__":
    main()
