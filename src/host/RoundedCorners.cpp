// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "host/RoundedCorners.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace lumora::host {

namespace {

// A texture copied as it is (no colour or alpha modulation, no blending) while this lives; its
// own settings are put back after.
class PlainCopy {
public:
    // The getters run before the setters, so the members hold the texture's own settings for the
    // destructor to write back. The texture must outlive this object.
    explicit PlainCopy(SDL_Texture* texture) : m_texture(texture)
    {
        SDL_GetTextureColorMod(m_texture, &m_r, &m_g, &m_b);
        SDL_GetTextureAlphaMod(m_texture, &m_a);
        SDL_GetTextureBlendMode(m_texture, &m_blend);
        SDL_SetTextureColorMod(m_texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(m_texture, 255);
        SDL_SetTextureBlendMode(m_texture, SDL_BLENDMODE_NONE);
    }
    ~PlainCopy()
    {
        SDL_SetTextureColorMod(m_texture, m_r, m_g, m_b);
        SDL_SetTextureAlphaMod(m_texture, m_a);
        SDL_SetTextureBlendMode(m_texture, m_blend);
    }
    PlainCopy(PlainCopy const&) = delete;
    PlainCopy& operator=(PlainCopy const&) = delete;

private:
    SDL_Texture* m_texture;
    Uint8 m_r = 255, m_g = 255, m_b = 255, m_a = 255;
    SDL_BlendMode m_blend = SDL_BLENDMODE_NONE;
};

// The share of each pixel of a 2r x 2r square that lies inside the circle of radius r at its
// centre, from 4 x 4 samples a pixel placed alike in every quadrant, so the four corners are
// mirror images.
std::vector<std::uint8_t> coverage_of(int radius)
{
    int const side = 2 * radius;
    std::vector<std::uint8_t> alpha(static_cast<std::size_t>(side) * side);
    float const r = static_cast<float>(radius);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            int inside = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    // Samples sit at 0.125, 0.375, 0.625 and 0.875 of the pixel, measured from the
                    // circle's centre. At radius 1, 13 of the 16 samples of pixel (0, 0) are
                    // inside.
                    float dx = static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / 4 - r;
                    float dy = static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / 4 - r;
                    inside += dx * dx + dy * dy <= r * r;
                }
            // Rounded from 16 steps to a byte: 16 samples give 255, 13 give 207, none give 0.
            alpha[static_cast<std::size_t>(y) * side + x] = static_cast<std::uint8_t>((inside * 255 + 8) / 16);
        }
    return alpha;
}

}

std::size_t RoundedCorners::KeyHash::operator()(Key const& k) const
{
    std::uint64_t h = k.picture * 0x9e3779b97f4a7c15ull;
    // Going through uint32_t keeps a negative coordinate from spreading its sign over the upper
    // half. The multiplication after each step makes the order count, so swapped w and h hash
    // apart.
    for (int v : { k.from.x0, k.from.y0, k.from.x1, k.from.y1, k.w, k.h, k.radius })
        h = (h ^ static_cast<std::uint32_t>(v)) * 0x100000001b3ull;
    return static_cast<std::size_t>(h);
}

RoundedCorners::~RoundedCorners()
{
    // These textures are owned here as raw pointers, and SDL_DestroyRenderer would free them too,
    // so this object must go before its renderer. Null entries are remembered failures.
    for (auto& [radius, texture] : m_masks)
        if (texture)
            SDL_DestroyTexture(texture);
    for (auto* entries : { &m_pictures, &m_bodies })
        for (auto& [key, entry] : *entries)
            if (entry.texture)
                SDL_DestroyTexture(entry.texture);
}

// Fills m_coverage as well as m_masks; make_corners() relies on the former. A texture SDL could
// not make is stored as null, so a radius is tried only once.
SDL_Texture* RoundedCorners::mask(int radius)
{
    if (auto it = m_masks.find(radius); it != m_masks.end())
        return it->second;
    int const side = 2 * radius;
    auto& alpha = m_coverage[radius];
    alpha = coverage_of(radius);
    std::vector<std::uint32_t> pixels(alpha.size());
    // White in the colour bytes, so the colour modulation set when drawing becomes the colour
    // itself and only alpha shapes the corner.
    for (std::size_t i = 0; i < alpha.size(); ++i)
        pixels[i] = (std::uint32_t { alpha[i] } << 24) | 0xffffffu;
    SDL_Texture* texture
        = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, side, side);
    if (texture) {
        SDL_UpdateTexture(texture, nullptr, pixels.data(), side * 4);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    }
    m_masks.emplace(radius, texture);
    return texture;
}

SDL_Texture* RoundedCorners::corners(gfx::TextureRef const& picture, SDL_Texture* source, Part from, int w, int h,
                                     int radius)
{
    if (!picture || !source || radius <= 0)
        return nullptr;
    Key key { picture->id(), from, w, h, radius };
    if (auto it = m_pictures.find(key); it != m_pictures.end()) {
        // Both maps draw their stamps from one counter; only the order of the stamps matters, to
        // forget_oldest().
        it->second.used = ++m_use;
        return it->second.texture;
    }
    // Room is made before the insertion, so the limit holds. Only this map is trimmed, so a body
    // passed in as the source cannot be destroyed here.
    if (m_pictures.size() >= max_pictures)
        forget_oldest(m_pictures);
    SDL_Texture* made = make_corners(source, from, w, h, radius);
    // A null result is kept too, so a failure is not tried again each frame while the entry lasts.
    m_pictures.emplace(key, Entry { picture, made, ++m_use });
    return made;
}

SDL_Texture* RoundedCorners::body(gfx::TextureRef const& picture, SDL_Texture* source, Part from, int w, int h)
{
    if (!picture || !source || w <= 0 || h <= 0)
        return nullptr;
    // A body has no rounding, so its radius is 0 and one body serves whatever radius the picture
    // is drawn with.
    Key key { picture->id(), from, w, h, 0 };
    if (auto it = m_bodies.find(key); it != m_bodies.end()) {
        it->second.used = ++m_use;
        return it->second.texture;
    }
    if (m_bodies.size() >= max_bodies)
        forget_oldest(m_bodies);
    SDL_Texture* made = make_body(source, from, w, h);
    m_bodies.emplace(key, Entry { picture, made, ++m_use });
    return made;
}

SDL_Texture* RoundedCorners::make_body(SDL_Texture* source, Part from, int w, int h)
{
    // The body takes the source's pixel format, and so its alpha channel or lack of one; ARGB8888
    // stands if the query fails.
    Uint32 format = SDL_PIXELFORMAT_ARGB8888;
    SDL_QueryTexture(source, &format, nullptr, nullptr, nullptr);
    SDL_Texture* target = SDL_CreateTexture(m_renderer, format, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!target)
        return nullptr;
    SDL_Texture* previous = SDL_GetRenderTarget(m_renderer);
    bool drawn = SDL_SetRenderTarget(m_renderer, target) == 0;
    if (drawn) {
        // Texels and their alpha go over untouched. Tint, opacity and blending are applied later,
        // when the body itself is drawn.
        PlainCopy plain(source);
        // A part that rounded to nothing still takes one texel.
        SDL_Rect s { from.x0, from.y0, std::max(1, from.x1 - from.x0), std::max(1, from.y1 - from.y0) };
        drawn = SDL_RenderCopy(m_renderer, source, &s, nullptr) == 0;
        // Drawn now, while the body is the target.
        SDL_RenderFlush(m_renderer);
    }
    // Put back on failure as well, or later drawing would miss the frame.
    SDL_SetRenderTarget(m_renderer, previous);
    if (!drawn) {
        SDL_DestroyTexture(target);
        return nullptr;
    }
    return target;
}

// The four corner squares of the drawn picture, drawn into a target with the renderer's own
// scaling (so they meet the straight parts without a seam), read back, cut by the mask.
SDL_Texture* RoundedCorners::make_corners(SDL_Texture* source, Part from, int w, int h, int radius)
{
    // Called for its side effect: it makes sure m_coverage holds this radius, which is read
    // further down.
    if (!mask(radius))
        return nullptr;
    int const side = 2 * radius;
    SDL_Texture* target = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, side, side);
    if (!target)
        return nullptr;
    SDL_Texture* previous = SDL_GetRenderTarget(m_renderer);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(side) * side);
    bool drawn = SDL_SetRenderTarget(m_renderer, target) == 0;
    if (drawn) {
        PlainCopy plain(source);
        // Source texels per drawn pixel. A part 200 wide drawn at 100 gives 2, so with radius 8
        // the right-hand corners show texels 184 to 200.
        float const sx = static_cast<float>(from.x1 - from.x0) / static_cast<float>(w);
        float const sy = static_cast<float>(from.y1 - from.y0) / static_cast<float>(h);
        for (int corner = 0; corner < 4; ++corner) {
            bool const right = corner % 2 == 1, bottom = corner >= 2;
            // The corner square of the drawn picture, and the texels it shows.
            float const dx = right ? static_cast<float>(w - radius) : 0;
            float const dy = bottom ? static_cast<float>(h - radius) : 0;
            int const x0 = static_cast<int>(std::lround(from.x0 + dx * sx));
            int const y0 = static_cast<int>(std::lround(from.y0 + dy * sy));
            int const x1 = static_cast<int>(std::lround(from.x0 + (dx + radius) * sx));
            int const y1 = static_cast<int>(std::lround(from.y0 + (dy + radius) * sy));
            SDL_Rect s { x0, y0, std::max(1, x1 - x0), std::max(1, y1 - y0) };
            SDL_Rect d { right ? radius : 0, bottom ? radius : 0, radius, radius };
            SDL_RenderCopy(m_renderer, source, &s, &d);
        }
        // Read back while the target is still bound; afterwards the target was only scratch space
        // and is destroyed.
        drawn = SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), side * 4) == 0;
    }
    SDL_SetRenderTarget(m_renderer, previous);
    SDL_DestroyTexture(target);
    if (!drawn)
        return nullptr;
    auto const& alpha = m_coverage[radius];
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // The product of two alphas, rounded: 128 under a coverage of 207 gives 104. The colour
        // bytes stay as they are, since the result is blended with straight alpha.
        std::uint32_t const a = ((pixels[i] >> 24) * alpha[i] + 127) / 255;
        pixels[i] = (pixels[i] & 0xffffffu) | (a << 24);
    }
    SDL_Texture* texture
        = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, side, side);
    if (texture) {
        SDL_UpdateTexture(texture, nullptr, pixels.data(), side * 4);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    }
    return texture;
}

// Drops the quarter with the lowest stamps in one go (12 of 48 bodies, 256 of 1024 corner sets),
// so a full cache does not sort itself again for each new entry. The keys are copied out first
// because erasing while walking the map in stamp order is not possible.
void RoundedCorners::forget_oldest(Entries& entries)
{
    std::vector<std::pair<std::uint64_t, Key>> by_use;
    by_use.reserve(entries.size());
    for (auto const& [key, entry] : entries)
        by_use.emplace_back(entry.used, key);
    std::sort(by_use.begin(), by_use.end(), [](auto const& a, auto const& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < by_use.size() / 4; ++i) {
        auto it = entries.find(by_use[i].second);
        if (it->second.texture)
            SDL_DestroyTexture(it->second.texture);
        entries.erase(it);
    }
}

void RoundedCorners::sweep()
{
    sweep(m_pictures);
    sweep(m_bodies);
}

void RoundedCorners::sweep(Entries& entries)
{
    for (auto it = entries.begin(); it != entries.end();) {
        // The entry holds only a weak pointer, so it never keeps a picture alive; once the last
        // owner lets go, the texture made from it can no longer be asked for.
        if (it->second.picture.expired()) {
            if (it->second.texture)
                SDL_DestroyTexture(it->second.texture);
            it = entries.erase(it);
        } else {
            ++it;
        }
    }
}

}
