// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/services/wallpaper/SpannedPicture.h"

#include "platform/gfx/ImageOps.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace lumora::services {

// Composes the monitors' pictures into one canvas and words the reasons why that can fail.
// compose() goes over the parts twice: first it checks each one and grows the bounding box, then
// it fixes a common scale and copies every picture to its place. Nothing is allocated for the
// canvas until all parts have passed.
std::string describe(SpannedPicture::ComposeError const& error)
{
    if (error.kind == SpannedPicture::ComposeError::Kind::NoMonitors)
        return "there are no monitors to lay out";
    return "monitor " + error.monitor + " has no size or no picture";
}

Result<SpannedPicture::Composed, SpannedPicture::ComposeError> SpannedPicture::compose(std::vector<Part> const& parts,
                                                                                       long long max_pixels)
{
    if (parts.empty())
        return ComposeError { ComposeError::Kind::NoMonitors, {} };
    // Starting from the opposite extremes lets the first part set all four edges, also at negative
    // positions. The edges are long long so that x plus width cannot overflow.
    long long left = std::numeric_limits<long long>::max();
    long long top = left;
    long long right = std::numeric_limits<long long>::min();
    long long bottom = right;
    for (auto const& part : parts) {
        Monitor const& m = part.monitor;
        if (m.width <= 0 || m.height <= 0 || part.picture.empty())
            return ComposeError { ComposeError::Kind::MonitorWithoutPicture, m.name };
        left = std::min<long long>(left, m.x);
        top = std::min<long long>(top, m.y);
        right = std::max(right, static_cast<long long>(m.x) + m.width);
        bottom = std::max(bottom, static_cast<long long>(m.y) + m.height);
    }
    auto area = static_cast<double>(right - left) * static_cast<double>(bottom - top);
    // The root is taken because the scale applies to both axes: 16000 x 8000 with a limit of 64
    // million gives about 0.707 and a canvas of 11313 x 5656.
    double scale = area > static_cast<double>(max_pixels) ? std::sqrt(static_cast<double>(max_pixels) / area) : 1.0;
    // Every edge is placed by the same rule, so monitors that touch still touch.
    auto across = [&](long long at) { return static_cast<int>(std::floor(static_cast<double>(at - left) * scale)); };
    auto down = [&](long long at) { return static_cast<int>(std::floor(static_cast<double>(at - top) * scale)); };

    Composed out { gfx::Image::filled(across(right), down(bottom), 0, 0, 0), scale };
    for (auto const& part : parts) {
        Monitor const& m = part.monitor;
        int x = across(m.x);
        int y = down(m.y);
        // Sizes are differences of placed edges, not scaled widths. At scale 0.5, two monitors
        // 1001 wide side by side have edges 0, 500 and 1001, so they get 500 and 501 pixels with
        // no gap.
        int width = across(static_cast<long long>(m.x) + m.width) - x;
        int height = down(static_cast<long long>(m.y) + m.height) - y;
        // A very thin monitor can shrink to nothing on a reduced canvas and then has no pixels to
        // copy.
        if (width <= 0 || height <= 0)
            continue;
        bool fits = part.picture.width == width && part.picture.height == height;
        gfx::Image scaled = fits ? gfx::Image {} : gfx::resize(part.picture, width, height);
        gfx::Image const& picture = fits ? part.picture : scaled;
        // Copied row by row, since a canvas row is as wide as the whole layout. Where monitors
        // overlap, the later part wins.
        for (int row = 0; row < height; ++row)
            std::memcpy(out.image.pixel(x, y + row), picture.pixel(0, row), static_cast<std::size_t>(width) * 4);
    }
    return out;
}

}
