// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/gfx/Image.h"

#include <cstdint>
#include <vector>

namespace lumora::server {

struct Colour {
    float r = 0;
    float g = 0;
    float b = 0;
};

// Hue in degrees (any value), saturation and value in 0..1.
Colour hsv(float hue, float saturation, float value);
Colour mix(Colour a, Colour b, float t);

// A picture being drawn: RGB floats in 0..1, so shapes can be blended and lit before
// the one conversion to 8 bits. Every operation clips to the canvas; coordinates are pixels.
class Canvas {
public:
    Canvas(int width, int height);

    int width() const { return m_width; }
    int height() const { return m_height; }

    // From `top` at the first row to `bottom` at the last, eased so the middle is not flat.
    void vertical_gradient(Colour top, Colour bottom);
    // A gradient along the direction (dx, dy), from `from` to `to` across the canvas.
    void linear_gradient(float dx, float dy, Colour from, Colour to);
    // Light added around a point, falling off smoothly to nothing at `radius`.
    void glow(float cx, float cy, float radius, Colour colour, float strength);
    // A filled circle with an edge `softness` pixels wide, blended by `alpha`; `additive`
    // adds the colour instead (light).
    void disc(float cx, float cy, float radius, Colour colour, float alpha, float softness, bool additive = false);
    // Fills every column below heights[x] (one entry per column), anti-aliased at the edge;
    // `shade` darkens the fill towards the bottom of the canvas.
    void fill_below(std::vector<float> const& heights, Colour colour, float alpha, float shade);
    // A band between two parallel lines (normal nx, ny; offsets in pixels), blended by `alpha`.
    void band(float nx, float ny, float from, float to, Colour colour, float alpha);

    Colour& at(int x, int y) { return m_pixels[static_cast<std::size_t>(y) * m_width + x]; }

    // Darker corners, a little grain against banding, then 8-bit RGBA.
    gfx::Image finish(std::uint64_t seed, float vignette) const;

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<Colour> m_pixels;
};

}
