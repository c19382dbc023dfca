// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "server/seed/Canvas.h"

#include <algorithm>
#include <cmath>

namespace lumora::server {

namespace {

// Used for fractions; pixel colours are not clamped until finish.
float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Eases from 0 to 1 with level ends: a quarter of the way gives 0.15625, half gives 0.5. The edges
// must differ, as their distance is the divisor.
float smoothstep(float edge0, float edge1, float x)
{
    float const t = clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3 - 2 * t);
}

void blend(Colour& into, Colour c, float a)
{
    into.r += (c.r - into.r) * a;
    into.g += (c.g - into.g) * a;
    into.b += (c.b - into.b) * a;
}

}

// Hue is in degrees and wraps, so -30 is 330. Hue 210, saturation 0.5 and value 0.8 give c = 0.4,
// h = 3.5 and x = 0.2; sector 3 yields (0, 0.2, 0.4), and adding m = 0.4 makes (0.4, 0.6, 0.8).
Colour hsv(float hue, float saturation, float value)
{
    hue = std::fmod(hue, 360.0f);
    if (hue < 0) {
        hue += 360.0f;
    }
    saturation = clamp01(saturation);
    value = clamp01(value);
    float const c = value * saturation;
    float const h = hue / 60.0f;
    float const x = c * (1 - std::fabs(std::fmod(h, 2.0f) - 1));
    Colour out;
    // A tiny negative hue can round to exactly 360 after the wrap, which makes h 6; the remainder
    // brings it back to sector 0.
    switch (static_cast<int>(h) % 6) {
    case 0: out = { c, x, 0 }; break;
    case 1: out = { x, c, 0 }; break;
    case 2: out = { 0, c, x }; break;
    case 3: out = { 0, x, c }; break;
    case 4: out = { x, 0, c }; break;
    default: out = { c, 0, x }; break;
    }
    float const m = value - c;
    return { out.r + m, out.g + m, out.b + m };
}

Colour mix(Colour a, Colour b, float t)
{
    return { a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t };
}

Canvas::Canvas(int width, int height)
    : m_width(width)
    , m_height(height)
    , m_pixels(static_cast<std::size_t>(width) * height)
{
}

void Canvas::vertical_gradient(Colour top, Colour bottom)
{
    for (int y = 0; y < m_height; ++y) {
        // Dividing by the height less one puts the pure bottom colour on the last row; a canvas
        // one row high would divide by zero, so it takes the top colour.
        float const t = smoothstep(0.0f, 1.0f, m_height > 1 ? static_cast<float>(y) / (m_height - 1) : 0.0f);
        Colour const c = mix(top, bottom, t);
        std::fill_n(m_pixels.begin() + static_cast<std::ptrdiff_t>(y) * m_width, m_width, c);
    }
}

void Canvas::linear_gradient(float dx, float dy, Colour from, Colour to)
{
    float const length = std::sqrt(dx * dx + dy * dy);
    // A zero direction has no gradient; the canvas stays as it is.
    if (length <= 0) {
        return;
    }
    dx /= length;
    dy /= length;
    float const span = std::fabs(dx) * m_width + std::fabs(dy) * m_height;
    // The smallest projection of a corner, so that t starts at 0 for any direction. For (-1, 0)
    // and width 100 the origin is -100 and the span 100: x = 0 gets t = 1, and `from` lies at the
    // right.
    float const origin = std::min(0.0f, dx * m_width) + std::min(0.0f, dy * m_height);
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x) {
            float const t = smoothstep(0.0f, 1.0f, (dx * x + dy * y - origin) / span);
            at(x, y) = mix(from, to, t);
        }
    }
}

void Canvas::glow(float cx, float cy, float radius, Colour colour, float strength)
{
    int const x0 = std::max(0, static_cast<int>(cx - radius));
    int const x1 = std::min(m_width - 1, static_cast<int>(cx + radius));
    int const y0 = std::max(0, static_cast<int>(cy - radius));
    int const y1 = std::min(m_height - 1, static_cast<int>(cy + radius));
    // The radius must not be zero.
    float const inverse = 1.0f / (radius * radius);
    for (int y = y0; y <= y1; ++y) {
        float const ddy = (y - cy) * (y - cy);
        for (int x = x0; x <= x1; ++x) {
            // Falls from 1 in the centre to 0 at the radius, without a square root. Cubed below,
            // it fades softly: half the radius gives 0.75, then about 0.42 of the strength.
            float const d = 1.0f - ((x - cx) * (x - cx) + ddy) * inverse;
            if (d <= 0) {
                continue;
            }
            float const k = d * d * d * strength;
            Colour& p = at(x, y);
            p.r += colour.r * k;
            p.g += colour.g * k;
            p.b += colour.b * k;
        }
    }
}

void Canvas::disc(float cx, float cy, float radius, Colour colour, float alpha, float softness, bool additive)
{
    // Keeps the two edges of the smoothstep apart and smooths the rim even when no softness is
    // asked for. Coverage is one half exactly at the radius.
    softness = std::max(softness, 0.75f);
    float const outer = radius + softness;
    int const x0 = std::max(0, static_cast<int>(cx - outer));
    // The cast cuts off the fraction, so one more pixel keeps the soft rim inside the box.
    int const x1 = std::min(m_width - 1, static_cast<int>(cx + outer) + 1);
    int const y0 = std::max(0, static_cast<int>(cy - outer));
    int const y1 = std::min(m_height - 1, static_cast<int>(cy + outer) + 1);
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            float const d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
            float const coverage = 1.0f - smoothstep(radius - softness, radius + softness, d);
            if (coverage <= 0) {
                continue;
            }
            Colour& p = at(x, y);
            if (additive) {
                float const k = coverage * alpha;
                p.r += colour.r * k;
                p.g += colour.g * k;
                p.b += colour.b * k;
            } else {
                blend(p, colour, coverage * alpha);
            }
        }
    }
}

// heights holds the y of the upper edge for each column; columns beyond its end are left alone.
void Canvas::fill_below(std::vector<float> const& heights, Colour colour, float alpha, float shade)
{
    for (int x = 0; x < m_width && x < static_cast<int>(heights.size()); ++x) {
        float const top = heights[static_cast<std::size_t>(x)];
        int const first = std::max(0, static_cast<int>(std::floor(top)));
        for (int y = first; y < m_height; ++y) {
            // The edge pixel is covered in part: with top = 10.3, row 10 gets 0.7 and row 11 gets
            // 1.
            float const coverage = clamp01(static_cast<float>(y) + 1.0f - top);
            float const depth = 1.0f - shade * (static_cast<float>(y) - top) / static_cast<float>(m_height);
            Colour const c { colour.r * depth, colour.g * depth, colour.b * depth };
            blend(at(x, y), c, coverage * alpha);
        }
    }
}

// (nx, ny) should have length one, so that `from` and `to` count pixels along it. Each edge fades
// over three pixels, centred on its limit.
void Canvas::band(float nx, float ny, float from, float to, Colour colour, float alpha)
{
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x) {
            float const d = nx * x + ny * y;
            float const coverage
                = smoothstep(from - 1.5f, from + 1.5f, d) * (1.0f - smoothstep(to - 1.5f, to + 1.5f, d));
            if (coverage > 0) {
                blend(at(x, y), colour, coverage * alpha);
            }
        }
    }
}

gfx::Image Canvas::finish(std::uint64_t seed, float vignette) const
{
    gfx::Image image { m_width, m_height, std::vector<std::uint8_t>(static_cast<std::size_t>(m_width) * m_height * 4) };
    float const cx = m_width * 0.5f;
    float const cy = m_height * 0.5f;
    // Scales the squared distance to 1 at the corner. Squaring it again keeps the middle bright:
    // halfway out only a sixteenth of the vignette applies.
    float const inverse = 1.0f / (cx * cx + cy * cy);
    // The same seed repeats the same grain. Adding 1 gives seed 0 a state other than zero, at
    // which xorshift would stay stuck.
    std::uint64_t state = seed * 0x9E3779B97F4A7C15ull + 1;
    std::uint8_t* out = image.rgba.data();
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x) {
            Colour const& p = m_pixels[static_cast<std::size_t>(y) * m_width + x];
            float const r2 = ((x - cx) * (x - cx) + (y - cy) * (y - cy)) * inverse;
            float const light = 1.0f - vignette * r2 * r2;
            // xorshift: a cheap grain of about one step of 8 bits.
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            float const grain = (static_cast<float>(state & 0xFF) / 255.0f - 0.5f) * 1.6f;
            // Glows can push a colour above 1, and converting a float outside the range of a byte
            // is undefined, so the clamp comes before the cast. The 0.5 turns cutting off into
            // rounding. One grain value serves all three channels.
            auto const channel = [&](float v) {
                return static_cast<std::uint8_t>(std::clamp(v * light * 255.0f + grain + 0.5f, 0.0f, 255.0f));
            };
            out[0] = channel(p.r);
            out[1] = channel(p.g);
            out[2] = channel(p.b);
            out[3] = 255;
            out += 4;
        }
    }
    return image;
}

}
