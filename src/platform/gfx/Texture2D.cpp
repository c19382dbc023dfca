// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/gfx/Texture2D.h"

#include "platform/gfx/ImageOps.h"

#include <algorithm>
#include <cstring>

namespace lumora::gfx {

// Keeps an editable stack of images and turns it into a shared texture on request. Construction
// allocates zeroed levels, pixel reads change level 0 alone, and applying derives the smaller
// levels before publishing. Until that last step, neither the mips nor the published texture
// reflect newly read pixels.
Texture2D::Texture2D(int width, int height, bool mip_chain, std::string label) : m_label(std::move(label))
{
    width = std::max(width, 1);
    height = std::max(height, 1);
    m_levels.push_back(Image::filled(width, height, 0, 0, 0, 0));
    // Halving rounds down but stops at 1 per side: 5x2 gives 2x1, then 1x1, three levels in all.
    while (mip_chain && (width > 1 || height > 1)) {
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
        m_levels.push_back(Image::filled(width, height, 0, 0, 0, 0));
    }
}

Result<Ok, TextureError> Texture2D::read_pixels(RenderTargets const& targets, int x, int y, int width, int height,
                                                int dest_x, int dest_y)
{
    RenderTexture const* source = targets.active();
    if (!source)
        return TextureError::NoActiveTarget;
    Image& dest = m_levels.front();
    bool inside_source
        = x >= 0 && y >= 0 && width > 0 && height > 0 && x + width <= source->width() && y + height <= source->height();
    bool inside_dest = dest_x >= 0 && dest_y >= 0 && dest_x + width <= dest.width && dest_y + height <= dest.height;
    if (!inside_source || !inside_dest)
        return TextureError::OutOfBounds;
    Image const& from = source->colour();
    // Copied row by row because the two images can differ in width; a pixel is 4 bytes.
    for (int row = 0; row < height; ++row)
        std::memcpy(dest.pixel(dest_x, dest_y + row), from.pixel(x, y + row), static_cast<std::size_t>(width) * 4);
    return Ok {};
}

void Texture2D::apply()
{
    // Ascending order matters, as each level is scaled from the one just rebuilt above it.
    for (std::size_t level = 1; level < m_levels.size(); ++level)
        m_levels[level] = resize(m_levels[level - 1], m_levels[level].width, m_levels[level].height);
    // A new texture with a new id is made, so holders of the earlier one keep its old pixels.
    m_texture = make_texture(m_levels.front(), true, m_label);
}

}
