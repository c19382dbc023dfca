// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/gfx/Image.h"

namespace lumora::gfx {

enum class RenderTextureFormat { Default, ARGB32 };
// Linear: pixels are stored as written, with no sRGB conversion on writing or reading.
enum class RenderTextureReadWrite { Default, Linear, sRGB };

// An off-screen render target: a colour buffer of fixed size in memory, RGBA8 whatever format was
// asked for (that is what every texture here holds), and an optional depth buffer size that is
// recorded but unused, since drawing into a target is a copy of whole textures.
class RenderTexture {
public:
    RenderTexture(int width, int height, int depth_bits, RenderTextureFormat format, RenderTextureReadWrite read_write)
        : m_depth_bits(depth_bits)
        , m_format(format)
        , m_read_write(read_write)
    {
        m_colour = Image::filled(width, height, 0, 0, 0, 0);
    }

    int width() const { return m_colour.width; }
    int height() const { return m_colour.height; }
    int depth_bits() const { return m_depth_bits; }
    RenderTextureFormat format() const { return m_format; }
    RenderTextureReadWrite read_write() const { return m_read_write; }

    Image& colour() { return m_colour; }
    Image const& colour() const { return m_colour; }

private:
    Image m_colour;
    int m_depth_bits = 0;
    RenderTextureFormat m_format = RenderTextureFormat::Default;
    RenderTextureReadWrite m_read_write = RenderTextureReadWrite::Default;
};

}
