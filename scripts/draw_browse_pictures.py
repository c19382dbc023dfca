#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2027 Lumora developers
# SPDX-License-Identifier: MIT
"""Draws the browsing pictures of assets/Images/ as PNG files:

  Yukleniyor.png   the loading picture of a phone tile (portrait)
  Yukleniyor2.png  the loading picture of a tablet tile (landscape)
  KalpVar.png      the heart of a favourite (filled)
  KalpYok.png      the heart of a picture that is not a favourite (outline)

Only the standard library is used (zlib for the PNG stream), so the pictures can be drawn again
anywhere: python3 scripts/draw_browse_pictures.py [assets-folder]
"""

import math
import os
import struct
import sys
import zlib

BACKGROUND_TOP = (34, 37, 48)
BACKGROUND_BOTTOM = (22, 24, 31)
ACCENT = (255, 170, 64)
RING_TRACK = (60, 64, 80)
HEART_RED = (255, 82, 104)
HEART_LINE = (236, 238, 244)
DIRECTIONS = [i * math.pi / 8 for i in range(16)]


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
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def over(base, colour, coverage):
    """Blends an opaque colour over an opaque base by a coverage from 0 to 1."""
    return mix(base, colour, max(0.0, min(1.0, coverage)))


def loading_picture(width, height):
    """A dark gradient with a soft vignette and a ring, three quarters track and one quarter accent."""
    cx, cy = width / 2, height / 2
    radius = min(width, height) * 0.16
    thickness = max(3.0, radius * 0.22)
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            base = mix(BACKGROUND_TOP, BACKGROUND_BOTTOM, y / (height - 1))
            # Vignette: a little darker towards the corners.
            dx, dy = (x - cx) / width, (y - cy) / height
            shade = 1 - 0.35 * min(1.0, (dx * dx + dy * dy) * 2.2)
            base = tuple(int(c * shade) for c in base)
            # The ring, anti-aliased over a 4x4 grid of samples.
            track = accent = 0
            for sy in range(4):
                for sx in range(4):
                    px = x + (sx + 0.5) / 4 - cx
                    py = y + (sy + 0.5) / 4 - cy
                    d = math.hypot(px, py)
                    if abs(d - radius) <= thickness / 2:
                        angle = math.degrees(math.atan2(-py, px)) % 360
                        if 20 <= angle <= 110:
                            accent += 1
                        else:
                            track += 1
            colour = over(base, RING_TRACK, track / 16)
            colour = over(colour, ACCENT, accent / 16)
            row.append(colour + (255,))
        rows.append(row)
    return rows


def inside_heart(u, v):
    """The classic heart curve (x^2 + y^2 - 1)^3 - x^2 y^3 <= 0, y up."""
    a = u * u + v * v - 1
    return a * a * a - u * u * v * v * v <= 0


def heart_picture(size, filled):
    rows = []
    scale = 1.32  # the curve spans about [-1.14, 1.14] x [-1, 1.25]
    samples = 4
    line = 0.13  # outline width in curve units
    for y in range(size):
        row = []
        for x in range(size):
            hit = 0
            for sy in range(samples):
                for sx in range(samples):
                    u = ((x + (sx + 0.5) / samples) / size * 2 - 1) * scale
                    v = -((y + (sy + 0.5) / samples) / size * 2 - 1) * scale + 0.12
                    if not inside_heart(u, v):
                        continue
                    if filled:
                        hit += 1
                        continue
                    # The outline: inside the heart, and within `line` of its edge (some point
                    # that far away in one of 16 directions lies outside).
                    if any(not inside_heart(u + line * math.cos(a), v + line * math.sin(a)) for a in DIRECTIONS):
                        hit += 1
            coverage = hit / (samples * samples)
            colour = HEART_RED if filled else HEART_LINE
            row.append(colour + (int(round(coverage * 255)),))
        rows.append(row)
    return rows


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "assets")
    folder = os.path.join(root, "Images")
    os.makedirs(folder, exist_ok=True)
    write_png(os.path.join(folder, "Yukleniyor.png"), 180, 320, loading_picture(180, 320))
    write_png(os.path.join(folder, "Yukleniyor2.png"), 320, 200, loading_picture(320, 200))
    write_png(os.path.join(folder, "KalpVar.png"), 128, 128, heart_picture(128, True))
    write_png(os.path.join(folder, "KalpYok.png"), 128, 128, heart_picture(128, False))


if __name__ == "__main__":
    main()
