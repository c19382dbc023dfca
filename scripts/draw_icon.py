#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2027 Lumora developers
# SPDX-License-Identifier: MIT
"""Draws the app's icon, the badge of draw_action_pictures.py, for the desktop:

  Icons/lumora-48.png, Icons/lumora-128.png, Icons/lumora-256.png   the badge at those sizes
  Icons/lumora.svg                                                   the same shapes as a vector

The window shows lumora-128.png; the install puts all four in the hicolor icon theme.
Only the standard library is used: python3 scripts/draw_icon.py [assets-folder]
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import draw_action_pictures as badge_art  # noqa: E402

SIZES = (48, 128, 256)
VIEW = 256  # the SVG's own units


def hex_colour(c):
    return "#%02x%02x%02x" % c


def hill_path(centre, height, width, base):
    """A hill of the badge as a closed outline, sampled finely enough to look smooth at any size."""
    points = []
    steps = 96
    for i in range(steps + 1):
        x = VIEW * i / steps
        y = badge_art.hill(x, VIEW * centre, VIEW * height, VIEW * width, VIEW * base)
        points.append("%.2f,%.2f" % (x, y))
    return "M0,%d L%s L%d,%d Z" % (VIEW, " L".join(points), VIEW, VIEW)


def svg():
    r = VIEW * 0.2
    return f"""<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="{VIEW}" height="{VIEW}" viewBox="0 0 {VIEW} {VIEW}">
  <defs>
    <linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="{hex_colour(badge_art.TOP)}"/>
      <stop offset="1" stop-color="{hex_colour(badge_art.BOTTOM)}"/>
    </linearGradient>
    <radialGradient id="glow" cx="{VIEW * 0.62:.2f}" cy="{VIEW * 0.46:.2f}" r="{VIEW * 0.42:.2f}" gradientUnits="userSpaceOnUse">
      <stop offset="0" stop-color="{hex_colour(badge_art.SUN)}" stop-opacity="0.18"/>
      <stop offset="1" stop-color="{hex_colour(badge_art.SUN)}" stop-opacity="0"/>
    </radialGradient>
    <clipPath id="tile">
      <rect width="{VIEW}" height="{VIEW}" rx="{r:.2f}" ry="{r:.2f}"/>
    </clipPath>
  </defs>
  <g clip-path="url(#tile)">
    <rect width="{VIEW}" height="{VIEW}" fill="url(#sky)"/>
    <rect width="{VIEW}" height="{VIEW}" fill="url(#glow)"/>
    <circle cx="{VIEW * 0.62:.2f}" cy="{VIEW * 0.46:.2f}" r="{VIEW * 0.15:.2f}" fill="{hex_colour(badge_art.SUN)}"/>
    <path d="{hill_path(0.30, 0.22, 0.45, 0.74)}" fill="{hex_colour(badge_art.FAR_HILL)}"/>
    <path d="{hill_path(0.72, 0.20, 0.55, 0.86)}" fill="{hex_colour(badge_art.NEAR_HILL)}"/>
  </g>
</svg>
"""


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "assets")
    folder = os.path.join(root, "Icons")
    os.makedirs(folder, exist_ok=True)
    for size in SIZES:
        badge_art.write_png(os.path.join(folder, "lumora-%d.png" % size), size, size, badge_art.badge(size))
    with open(os.path.join(folder, "lumora.svg"), "w") as out:
        out.write(svg())


if __name__ == "__main__":
    main()
