// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <vector>

namespace lumora::gfx {

// A picture in memory: RGBA8, rows top to bottom, no padding.
struct Image {
    int width = 0;
    int height = 0;
    // Expected to hold width * height * 4 bytes; nothing here enforces it.
    std::vector<std::uint8_t> rgba;

    bool empty() const { return width <= 0 || height <= 0; }
    // No bounds check. At width 10, pixel(3, 2) is at byte (2 * 10 + 3) * 4 = 92.
    std::uint8_t* pixel(int x, int y) { return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4; }
    std::uint8_t const* pixel(int x, int y) const
    {
        return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    }

    // Sides must not be negative: converted to size_t they would ask for an enormous buffer.
    static Image filled(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255)
    {
        Image image { width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4) };
        for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
            image.rgba[i] = r;
            image.rgba[i + 1] = g;
            image.rgba[i + 2] = b;
            image.rgba[i + 3] = a;
        }
        return image;
    }
};

}
