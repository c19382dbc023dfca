// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "server/seed/WallpaperPainter.h"

#include "server/seed/Canvas.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace lumora::server {

namespace {

// Paints pictures by code from a look, a size and a seed. WallpaperPainter::paint seeds one
// Random, takes a Palette from it, hands both to one of six scene painters working on a Canvas,
// and finishes the canvas. The painters share that one stream, so a draw added or removed changes
// everything drawn after it. Positions are fractions of the width and height and most lengths are
// fractions of the shorter side, which keeps a composition alike at different sizes. paint_symbol
// turns a keyword into a look and goes through paint, while paint_all_photos draws a fixed design
// without a Random.
constexpr float k_tau = 2.0f * std::numbers::pi_v<float>;

// splitmix64: small, fast and the same everywhere, so a seed always gives the same picture.
class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed) { }

    std::uint64_t next()
    {
        // The state only ever advances by the constant; the mixing below works on a copy. As the
        // constant is odd, the state runs through all 64-bit values before it repeats.
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // The shift leaves 24 bits, as many as a float holds exactly, and 16777216 is 2^24, so the
    // fraction stays below 1. Bounds in reverse order still give a value between them, which
    // happens on small pictures where a bound is a share of a radius.
    float uniform(float low, float high) { return low + (high - low) * static_cast<float>(next() >> 40) / 16777216.0f; }

private:
    std::uint64_t m_state = 0;
};

// The colours of one picture, from its hue and mood.
struct Palette {
    float hue = 0;
    float saturation = 1; // scale
    float value = 1;      // scale
    float glow = 1;       // scale of the light sources

    // The shift is in degrees from the picture's hue, and the sum is passed on unwrapped: 328 + 45
    // reaches hsv as 373. Colours that should not follow the mood's saturation and value scales
    // call hsv directly instead.
    Colour tone(float hue_shift, float s, float v) const { return hsv(hue + hue_shift, s * saturation, v * value); }
};

// Takes the first draw of the picture's stream, so it has to run before the scene painter. Blue,
// at 218 degrees, comes out between 210 and 226. The cases follow the order of the mood words, and
// a scale that a mood does not set stays at 1.
Palette palette_for(PictureLook const& look, Random& random)
{
    Palette palette;
    palette.hue = Vocabulary::colour_hue(look.colour) + random.uniform(-8, 8);
    switch (look.mood) {
    case 0: palette.saturation = 0.75f; break;                        // Calm
    case 1: palette.value = 1.12f, palette.saturation = 0.9f; break;  // Bright
    case 2: palette.glow = 1.6f; break;                               // Dream
    default: palette.value = 0.78f, palette.saturation = 1.1f; break; // Deep
    }
    return palette;
}

// A ridge line in pixels from the top: broad hills, a few sharp peaks (`sharpness`) and a fine
// roughness, each made of sines with random phases.
std::vector<float> ridge(int width, float base, float amplitude, float sharpness, Random& random)
{
    // Dividing by the width turns the random numbers into waves per picture, so a ridge has the
    // same shape at any width. All ten draws are made before the loop, so their number does not
    // depend on the width either.
    float const w = static_cast<float>(width);
    float const f1 = k_tau * random.uniform(0.5f, 1.2f) / w;
    float const f2 = k_tau * random.uniform(1.6f, 2.6f) / w;
    float const f3 = k_tau * random.uniform(0.6f, 1.3f) / w;
    float const f4 = k_tau * random.uniform(14.0f, 22.0f) / w;
    float const f5 = k_tau * random.uniform(31.0f, 47.0f) / w;
    float const p1 = random.uniform(0, k_tau);
    float const p2 = random.uniform(0, k_tau);
    float const p3 = random.uniform(0, k_tau);
    float const p4 = random.uniform(0, k_tau);
    float const p5 = random.uniform(0, k_tau);
    std::vector<float> heights(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x) {
        float const hills = 0.55f * std::sin(x * f1 + p1) + 0.3f * std::sin(x * f2 + p2);
        // One minus the absolute sine has a sharp tip wherever the sine crosses zero, twice per
        // wave, and round valleys between the tips.
        float const peaks = 1.0f - std::fabs(std::sin(x * f3 + p3));
        float const rough = 0.06f * std::sin(x * f4 + p4) + 0.03f * std::sin(x * f5 + p5);
        // Rows count downwards, so height is subtracted. Hills stay within 0.85, peaks within 0 to
        // 1 and roughness within 0.09. With base 540, amplitude 130 and sharpness 1.1 the line
        // therefore lies between about 275 and 662.
        heights[static_cast<std::size_t>(x)] = base - amplitude * (hills + sharpness * peaks + rough);
    }
    return heights;
}

void paint_mountains(Canvas& canvas, Palette const& p, Random& random)
{
    float const w = static_cast<float>(canvas.width());
    float const h = static_cast<float>(canvas.height());
    float const m = std::min(w, h);
    Colour const sky_low = p.tone(-30, 0.45f, 0.97f);
    canvas.vertical_gradient(p.tone(18, 0.75f, 0.32f), sky_low);
    float const sx = w * random.uniform(0.3f, 0.7f);
    float const sy = h * random.uniform(0.26f, 0.4f);
    Colour const sun = p.tone(-45, 0.3f, 1.0f);
    // The disc takes the picture's hue but not the mood's scales, so the sun stays equally pale in
    // a Deep picture and a Calm one.
    canvas.disc(sx, sy, m * 0.07f, hsv(p.hue - 45, 0.12f, 0.9f), 0.95f, m * 0.006f);
    canvas.glow(sx, sy, m * 1.1f, sun, 0.45f * p.glow);
    Colour const near = p.tone(12, 0.65f, 0.16f);
    // Painted from the farthest ridge to the nearest, each covering the one before. The share of
    // the near colour rises from 0.24 to 0.95, so distant ridges fade into the low sky. A tall
    // first ridge can reach above the sun's centre and hide part of it.
    for (int layer = 0; layer < 4; ++layer) {
        float const t = (layer + 1) / 4.2f;
        auto heights = ridge(canvas.width(), h * (0.54f + 0.1f * layer), h * (0.13f - 0.02f * layer), 1.1f, random);
        canvas.fill_below(heights, mix(sky_low, near, t), 1.0f, 0.35f * t);
    }
}

void paint_sea(Canvas& canvas, Palette const& p, Random& random)
{
    int const width = canvas.width();
    int const height = canvas.height();
    float const w = static_cast<float>(width);
    float const h = static_cast<float>(height);
    float const m = std::min(w, h);
    float const horizon = h * random.uniform(0.5f, 0.6f);
    Colour const sky_low = p.tone(-35, 0.5f, 1.0f);
    canvas.vertical_gradient(p.tone(15, 0.7f, 0.4f), sky_low);
    float const sx = w * random.uniform(0.3f, 0.7f);
    // At least 5 percent of the height above the horizon, so the sun's centre is never in the
    // water.
    float const sy = horizon - h * random.uniform(0.05f, 0.14f);
    Colour const sun = p.tone(-50, 0.35f, 1.0f);
    // The disc first: the glows are added on top, so the sun is the brightest thing in the sky.
    canvas.disc(sx, sy, m * 0.06f, hsv(p.hue - 50, 0.1f, 1.0f), 1.0f, m * 0.004f);
    canvas.glow(sx, sy, m * 0.9f, sun, 0.6f * p.glow);
    canvas.glow(sx, sy, m * 0.14f, sun, 0.22f);

    Colour const water_top = mix(sky_low, p.tone(5, 0.6f, 0.5f), 0.55f);
    Colour const water_deep = p.tone(10, 0.75f, 0.16f);
    float const phase = random.uniform(0, k_tau);
    float const ripple = random.uniform(0.8f, 1.3f);
    for (int y = static_cast<int>(horizon); y < height; ++y) {
        float const t = (y - horizon) / (h - horizon);
        Colour const base = mix(water_top, water_deep, std::sqrt(t));
        // Streaks get wider and further apart towards the viewer, as waves in perspective do.
        float const spread = m * (0.04f + 0.35f * t);
        float const rows = std::sin((y - horizon) / (2.0f + 14.0f * t) * ripple + phase);
        // The sixth power thins the wave to narrow bright lines: a crest gives 1, the midpoint
        // only about 0.016.
        float const streak = std::pow(0.5f + 0.5f * rows, 6.0f) * (1.0f - 0.5f * t);
        float const swell = 1.0f + 0.05f * rows;
        for (int x = 0; x < width; ++x) {
            float const u = (x - sx) / spread;
            // The reflection fades sideways from the sun's column: one spread away it is a quarter
            // as strong, two away a twenty-fifth.
            float const reflect = streak / ((1 + u * u) * (1 + u * u));
            Colour& px = canvas.at(x, y);
            // Assigns the pixel outright, wiping out the sky gradient and any sun glow that
            // reached below the horizon. The glow on the water must therefore come after this
            // loop.
            px = { base.r * swell + sun.r * reflect * 0.9f, base.g * swell + sun.g * reflect * 0.9f,
                   base.b * swell + sun.b * reflect * 0.9f };
        }
    }
    // The light of the sun on the water below it.
    canvas.glow(sx, horizon + (horizon - sy) * 0.6f, m * 0.45f, sun, 0.25f * p.glow);
}

void paint_night(Canvas& canvas, Palette const& p, Random& random)
{
    float const w = static_cast<float>(canvas.width());
    float const h = static_cast<float>(canvas.height());
    float const m = std::min(w, h);
    canvas.vertical_gradient(p.tone(12, 0.75f, 0.07f), p.tone(-12, 0.65f, 0.34f));
    // A faint veil of light across the sky.
    float const phase = random.uniform(0, k_tau);
    // Seven glows centred in equal columns, their heights following a sine. On a square picture
    // the columns are 0.14 of the side apart and the radius is 0.45, so they merge into one band.
    for (int i = 0; i < 7; ++i) {
        float const x = w * (i + 0.5f) / 7.0f;
        float const y = h * (0.3f + 0.08f * std::sin(phase + i * 0.9f));
        canvas.glow(x, y, m * 0.45f, p.tone(45, 0.6f, 0.6f), 0.18f * p.glow);
    }
    // A fixed number of stars from a generator of their own, so the rest of the picture does not
    // depend on the picture's size.
    Random sky(random.next());
    // Star sizes are given for a shorter side of 800 pixels; at 2160 they are multiplied by 2.7.
    float const scale = m / 800.0f;
    for (int i = 0; i < 400; ++i) {
        float const x = sky.uniform(0, w);
        float const y = sky.uniform(0, h * 0.8f);
        float const size = sky.uniform(0.35f, 1.3f) * scale;
        canvas.disc(x, y, size, hsv(p.hue + sky.uniform(-30, 30), 0.15f, 1.0f), sky.uniform(0.35f, 1.0f),
                    std::max(0.6f, size * 0.6f), true);
    }
    float const mx = w * random.uniform(0.3f, 0.7f);
    float const my = h * random.uniform(0.27f, 0.36f);
    float const mr = m * 0.065f;
    // The glow comes before the disc, the reverse of the sun scenes, so the moon keeps its own
    // colour instead of being brightened by its halo.
    canvas.glow(mx, my, m * 0.5f, p.tone(0, 0.3f, 0.9f), 0.35f * p.glow);
    canvas.disc(mx, my, mr, hsv(p.hue + 180, 0.06f, 0.97f), 1.0f, m * 0.003f);
    // A spot's centre lies at most 0.6 of the moon's radius out and its own radius is at most 0.22
    // of it, so the spots stay inside the disc.
    for (int i = 0; i < 4; ++i) {
        float const a = random.uniform(0, k_tau);
        float const d = random.uniform(0.1f, 0.6f) * mr;
        canvas.disc(mx + std::cos(a) * d, my + std::sin(a) * d, mr * random.uniform(0.1f, 0.22f),
                    hsv(p.hue + 180, 0.1f, 0.75f), 0.35f, mr * 0.08f);
    }
    // The second, darker ridge overlaps the first. Neither rises above about 0.74 of the height,
    // so they can cover the lowest stars but never the moon.
    for (int layer = 0; layer < 2; ++layer) {
        auto heights = ridge(canvas.width(), h * (0.8f + 0.08f * layer), h * 0.05f, 0.3f, random);
        canvas.fill_below(heights, p.tone(10, 0.55f, 0.1f - 0.04f * layer), 1.0f, 0.2f);
    }
}

void paint_forest(Canvas& canvas, Palette const& p, Random& random)
{
    int const width = canvas.width();
    float const w = static_cast<float>(width);
    float const h = static_cast<float>(canvas.height());
    float const m = std::min(w, h);
    Colour const mist = p.tone(-15, 0.32f, 0.93f);
    canvas.vertical_gradient(p.tone(15, 0.5f, 0.55f), mist);
    float const sx = w * random.uniform(0.2f, 0.8f);
    float const sy = h * random.uniform(0.2f, 0.35f);
    canvas.glow(sx, sy, m * 1.0f, p.tone(-40, 0.25f, 1.0f), 0.5f * p.glow);
    Colour const dark = p.tone(25, 0.6f, 0.1f);
    for (int layer = 0; layer < 4; ++layer) {
        float const t = (layer + 1) / 4.4f;
        float const base = h * (0.55f + 0.11f * layer);
        // Sharpness 0 removes the peaks and leaves gently rolling ground. The unchanged copy is
        // needed below: each tree is measured from the ground, not from the top of a tree already
        // drawn there.
        auto const ground = ridge(width, base, h * 0.03f, 0.0f, random);
        auto heights = ground;
        // The number of trees follows the picture's size: they draw from a generator of their own.
        Random trees(random.next());
        float const tree_height = h * 0.1f * (1.0f + 0.45f * layer);
        // Starts left of the picture and runs on past its right edge, so trees cut by either
        // border appear. The widest tree reaches 0.39 of tree_height to each side, well within the
        // margin on the right.
        float x = -trees.uniform(0, tree_height * 0.3f);
        while (x < w + tree_height) {
            float const th = tree_height * trees.uniform(0.7f, 1.3f);
            float const half = th * trees.uniform(0.2f, 0.3f);
            for (int px = std::max(0, static_cast<int>(x - half));
                 px <= std::min(width - 1, static_cast<int>(x + half)); ++px) {
                auto const i = static_cast<std::size_t>(px);
                // A triangle: full height in the middle column, none at half a width from it.
                // Rounding can include a column just outside, where the top falls below the
                // ground; the minimum then keeps the ground line, as it keeps the taller of two
                // overlapping trees.
                float const top = ground[i] - th * (1.0f - std::fabs(px - x) / half);
                heights[i] = std::min(heights[i], top);
            }
            // The step is less than the tree's full width, so trees usually overlap, with an
            // occasional gap before a narrow one.
            x += half * trees.uniform(0.9f, 1.7f);
        }
        canvas.fill_below(heights, mix(mist, dark, t), 1.0f, 0.3f * t);
    }
}

void paint_abstract(Canvas& canvas, Palette const& p, Random& random)
{
    float const w = static_cast<float>(canvas.width());
    float const h = static_cast<float>(canvas.height());
    float const m = std::min(w, h);
    float const angle = random.uniform(0, k_tau);
    canvas.linear_gradient(std::cos(angle), std::sin(angle), p.tone(0, 0.75f, 0.3f), p.tone(45, 0.6f, 0.88f));
    for (int i = 0; i < 7; ++i) {
        float const r = m * random.uniform(0.14f, 0.45f);
        canvas.disc(random.uniform(0, w), random.uniform(0, h), r,
                    p.tone(random.uniform(-50, 50), random.uniform(0.45f, 0.8f), random.uniform(0.55f, 1.0f)),
                    random.uniform(0.25f, 0.5f), random.uniform(2.0f, 0.2f * r));
    }
    for (int i = 0; i < 3; ++i) {
        float const a = random.uniform(0, k_tau);
        float const nx = std::cos(a);
        float const ny = std::sin(a);
        // A band is given by its normal and two distances along it. Projecting a random point of
        // the picture onto the normal makes the band's middle line pass through that point, so no
        // band misses the picture.
        float const centre = nx * random.uniform(0, w) + ny * random.uniform(0, h);
        float const half = m * random.uniform(0.02f, 0.08f);
        canvas.band(nx, ny, centre - half, centre + half, p.tone(-30, 0.2f, 1.0f), random.uniform(0.1f, 0.22f));
    }
    canvas.glow(random.uniform(0, w), random.uniform(0, h), m * 0.8f, p.tone(-20, 0.3f, 1.0f), 0.3f * p.glow);
}

void paint_lights(Canvas& canvas, Palette const& p, Random& random)
{
    float const w = static_cast<float>(canvas.width());
    float const h = static_cast<float>(canvas.height());
    float const m = std::min(w, h);
    canvas.vertical_gradient(p.tone(20, 0.6f, 0.1f), p.tone(-20, 0.7f, 0.36f));
    canvas.glow(w * random.uniform(0.3f, 0.7f), h * random.uniform(0.3f, 0.7f), m * 1.0f, p.tone(0, 0.6f, 0.8f),
                0.35f * p.glow);
    // The counts here are fixed and the radii follow the shorter side, so a larger picture has
    // larger lights, not more of them. Dream raises the strongest from 0.3 to 0.48.
    for (int i = 0; i < 60; ++i) {
        float const r = m * random.uniform(0.02f, 0.09f);
        canvas.disc(random.uniform(0, w), random.uniform(0, h), r,
                    hsv(p.hue + random.uniform(-35, 35), random.uniform(0.35f, 0.8f), 1.0f),
                    random.uniform(0.08f, 0.3f) * p.glow, random.uniform(1.5f, 0.35f * r), true);
    }
    for (int i = 0; i < 12; ++i) {
        float const r = m * random.uniform(0.003f, 0.008f);
        canvas.disc(random.uniform(0, w), random.uniform(0, h), r, hsv(p.hue, 0.1f, 1.0f), 0.8f, r, true);
    }
}

// 64-bit FNV-1a, written out because std::hash may differ between libraries, and the result
// chooses a symbol's look and seed. Reading bytes as unsigned char keeps those above 0x7F from
// being sign-extended.
std::uint64_t text_hash(std::string_view text)
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char c : text) {
        hash = (hash ^ c) * 0x100000001b3ull;
    }
    return hash;
}

}

gfx::Image WallpaperPainter::paint(PictureLook const& look, int width, int height, std::uint64_t seed)
{
    Random random(seed);
    Palette const palette = palette_for(look, random);
    Canvas canvas(width, height);
    // The case order matches the scene words, with the last, Light, as the default.
    switch (look.scene % Vocabulary::scenes) {
    case 0: paint_mountains(canvas, palette, random); break;
    case 1: paint_sea(canvas, palette, random); break;
    case 2: paint_night(canvas, palette, random); break;
    case 3: paint_forest(canvas, palette, random); break;
    case 4: paint_abstract(canvas, palette, random); break;
    default: paint_lights(canvas, palette, random); break;
    }
    // The seed goes in directly rather than through a draw, so what finish receives does not
    // depend on how many draws the scene made.
    return canvas.finish(seed, 0.35f);
}

gfx::Image WallpaperPainter::paint_symbol(std::string_view keyword, int size)
{
    std::uint64_t const hash = text_hash(keyword);
    // A look for any word, known or not; rare words keep it as it is. The shifts matter because
    // scenes and colours both number six: without them, scene and colour would always get the same
    // index.
    PictureLook look { static_cast<int>(hash % Vocabulary::scenes), static_cast<int>((hash >> 8) % Vocabulary::colours),
                       static_cast<int>((hash >> 16) % Vocabulary::moods), -1 };
    // The match is exact, including case. No word is in two of the lists, so at most one of the
    // three loops changes the look. A scene word keeps its hashed colour and mood.
    for (int i = 0; i < Vocabulary::scenes; ++i) {
        if (keyword == Vocabulary::scene_word(i)) {
            look.scene = i;
        }
    }
    for (int i = 0; i < Vocabulary::colours; ++i) {
        if (keyword == Vocabulary::colour_word(i)) {
            look.scene = 4; // a colour is shown best by shapes of that colour
            look.colour = i;
        }
    }
    for (int i = 0; i < Vocabulary::moods; ++i) {
        if (keyword == Vocabulary::mood_word(i)) {
            // A mood is shown by the lights scene, in the hashed colour.
            look.scene = 5;
            look.mood = i;
        }
    }
    // With the hash as the seed, two words that end up with the same look still get different
    // pictures.
    return paint(look, size, size, hash);
}

gfx::Image WallpaperPainter::paint_all_photos(int size)
{
    Canvas canvas(size, size);
    float const s = static_cast<float>(size);
    canvas.vertical_gradient(hsv(230, 0.5f, 0.12f), hsv(260, 0.45f, 0.3f));
    for (int i = 0; i < Vocabulary::colours; ++i) {
        // The quarter turn back puts the first colour at the top, and as rows count downwards the
        // others follow clockwise, 60 degrees apart. Neighbouring centres are 0.24 of the side
        // apart and the radius is 0.13, so the discs overlap slightly.
        float const a = k_tau * i / Vocabulary::colours - k_tau / 4;
        float const x = s * 0.5f + std::cos(a) * s * 0.24f;
        float const y = s * 0.5f + std::sin(a) * s * 0.24f;
        Colour const c = hsv(Vocabulary::colour_hue(i), 0.7f, 1.0f);
        canvas.glow(x, y, s * 0.35f, c, 0.25f);
        canvas.disc(x, y, s * 0.13f, c, 0.85f, s * 0.01f);
    }
    // Radius 0.08 plus the ring's 0.13 is less than the 0.24 between centres, so the white disc
    // stands clear of the coloured ones.
    canvas.disc(s * 0.5f, s * 0.5f, s * 0.08f, hsv(0, 0, 1), 0.9f, s * 0.01f);
    // A constant seed, so the result depends on the size alone.
    return canvas.finish(7, 0.3f);
}

}
