// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/gfx/Image.h"
#include "server/seed/Vocabulary.h"

#include <cstdint>
#include <string_view>

namespace lumora::server {

// Draws the sample wallpapers: six kinds of scene (layered mountains, a sea under a low sun,
// a night sky, misty forest, soft abstract shapes, out-of-focus lights), tinted by the
// picture's colour and mood. Everything is placed in fractions of the picture, so one seed
// gives the same picture at any size, and nothing but the seed decides it. A sun or moon stays
// in the middle of a square picture that both a tall and a wide cut of it keep whole.
class WallpaperPainter {
public:
    static gfx::Image paint(PictureLook const& look, int width, int height, std::uint64_t seed);

    // The category symbol of a keyword: a scene that fits the word, or one chosen by its letters.
    static gfx::Image paint_symbol(std::string_view keyword, int size);
    // The symbol of all pictures: every colour of the collection together.
    static gfx::Image paint_all_photos(int size);
};

}
