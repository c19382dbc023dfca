// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/gfx/Texture.h"

#include <SDL.h>

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>

namespace lumora::host {

// The corners of rounded shapes for SDL's software renderer, which would otherwise draw each
// corner row by row (dozens of calls per shape, a fifth of a scrolling frame). A shape is drawn
// as three plain rectangles and four corner squares taken from a texture made once:
//  - for a colour, the corner mask of the radius: white, each pixel's alpha the share of it that
//    lies inside the curve (the four corners of one circle, 2r x 2r), tinted when drawn;
//  - for a picture, the picture's own four corners at the shape's size, that mask applied to their
//    alpha, made once per picture, part of it and size, and let go with the picture.
// Used on the UI thread, with the renderer that made it.
class RoundedCorners {
public:
    // A body is the whole drawn picture (some 180 KiB for a tile): three screens of tiles are kept.
    static constexpr std::size_t max_bodies = 48;

    explicit RoundedCorners(SDL_Renderer* renderer) : m_renderer(renderer) { }
    ~RoundedCorners();
    RoundedCorners(RoundedCorners const&) = delete;
    RoundedCorners& operator=(RoundedCorners const&) = delete;

    // A 2r x 2r square: its quadrants are the top-left, top-right, bottom-left and bottom-right
    // corners. Null when SDL cannot make it.
    SDL_Texture* mask(int radius);

    // What a picture's corners are drawn from: `source` (the texture `picture` was uploaded to)
    // with its part `from` drawn at w x h, each corner of the result cut round with `radius`.
    // Quadrants as for mask(). Null when SDL cannot make it.
    struct Part {
        int x0, y0, x1, y1; // source texels of the whole drawn part
    };
    SDL_Texture* corners(gfx::TextureRef const& picture, SDL_Texture* source, Part from, int w, int h, int radius);

    // A picture's part `from` drawn once at w x h with the renderer's own scaling, so that a
    // picture shown at one size every frame is copied, not scaled, each time (scaling is most of
    // what a scrolling frame costs in software). At most `max_bodies` are kept, the longest unused
    // going first. Null when SDL cannot make it.
    SDL_Texture* body(gfx::TextureRef const& picture, SDL_Texture* source, Part from, int w, int h);

    // Lets go of the corners and bodies of pictures that are gone.
    void sweep();
    std::size_t picture_count() const { return m_pictures.size(); }
    std::size_t body_count() const { return m_bodies.size(); }

private:
    struct Key {
        std::uint64_t picture;
        Part from;
        int w, h, radius;
        bool operator==(Key const& o) const
        {
            return picture == o.picture && from.x0 == o.from.x0 && from.y0 == o.from.y0 && from.x1 == o.from.x1
                && from.y1 == o.from.y1 && w == o.w && h == o.h && radius == o.radius;
        }
    };
    struct KeyHash {
        std::size_t operator()(Key const& k) const;
    };
    struct Entry {
        std::weak_ptr<gfx::Texture const> picture;
        SDL_Texture* texture = nullptr;
        std::uint64_t used = 0;
    };
    using Entries = std::unordered_map<Key, Entry, KeyHash>;
    SDL_Texture* make_corners(SDL_Texture* source, Part from, int w, int h, int radius);
    SDL_Texture* make_body(SDL_Texture* source, Part from, int w, int h);
    static void forget_oldest(Entries& entries);
    static void sweep(Entries& entries);

    // At most this many pictures keep corners; past it the longest unused go.
    static constexpr std::size_t max_pictures = 1024;

    SDL_Renderer* m_renderer = nullptr;
    std::map<int, SDL_Texture*> m_masks;
    std::map<int, std::vector<std::uint8_t>> m_coverage;
    Entries m_pictures;
    Entries m_bodies;
    std::uint64_t m_use = 0;
};

}
