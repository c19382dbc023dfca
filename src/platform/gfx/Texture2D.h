// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Result.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/RenderTargets.h"
#include "platform/gfx/Texture.h"
#include "platform/gfx/TextureAccess.h"

#include <string>
#include <vector>

namespace lumora::gfx {

// A texture the app fills itself: RGBA, 8 bits per channel, with or without a full mip chain
// (each level half the size of the one above, down to 1x1). Pixels read into it take effect on
// apply(), which rebuilds the smaller levels and publishes level 0 as a shared, readable texture.
class Texture2D {
public:
    Texture2D(int width, int height, bool mip_chain = true, std::string label = {});

    int width() const { return m_levels.front().width; }
    int height() const { return m_levels.front().height; }
    int mip_count() const { return static_cast<int>(m_levels.size()); }
    Image const& mip(int level) const { return m_levels.at(static_cast<std::size_t>(level)); }

    // Copies the rectangle (x, y, width, height; rows from the top) of the active render target
    // into level 0 at (dest_x, dest_y). Refused when no target is active (the screen) or the
    // rectangle does not lie inside the target and this texture.
    Result<Ok, TextureError> read_pixels(RenderTargets const& targets, int x, int y, int width, int height, int dest_x,
                                         int dest_y);

    void apply();

    // What was applied last; none before the first apply().
    TextureRef const& texture() const { return m_texture; }

private:
    std::vector<Image> m_levels;
    std::string m_label;
    TextureRef m_texture;
};

}
