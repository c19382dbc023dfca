#include "platform/services/wallpaper/SpannedPicture.h"

#include "platform/gfx/ImageOps.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace lumora::services {

Result<gfx::Image, std::string> SpannedPicture::compose(std::vector<Part> const& parts)
{
    if (parts.empty())
        return std::string("there are no monitors to lay out");
    long long left = std::numeric_limits<long long>::max();
    long long top = left;
    long long right = std::numeric_limits<long long>::min();
    long long bottom = right;
    for (auto const& part : parts) {
        Monitor const& m = part.monitor;
        if (m.width <= 0 || m.height <= 0 || part.picture.empty())
            return "monitor " + m.name + " has no size or no picture";
        left = std::min<long long>(left, m.x);
        top = std::min<long long>(top, m.y);
        right = std::max(right, static_cast<long long>(m.x) + m.width);
        bottom = std::max(bottom, static_cast<long long>(m.y) + m.height);
    }
    long long width = right - left;
    long long height = bottom - top;
    if (width * height > max_pixels)
        return "the monitors span " + std::to_string(width) + " x " + std::to_string(height)
            + " pixels, more than one picture can hold";

    gfx::Image canvas = gfx::Image::filled(static_cast<int>(width), static_cast<int>(height), 0, 0, 0);
    for (auto const& part : parts) {
        Monitor const& m = part.monitor;
        bool fits = part.picture.width == m.width && part.picture.height == m.height;
        gfx::Image scaled = fits ? gfx::Image {} : gfx::resize(part.picture, m.width, m.height);
        gfx::Image const& picture = fits ? part.picture : scaled;
        auto x = static_cast<int>(m.x - left);
        auto y = static_cast<int>(m.y - top);
        for (int row = 0; row < m.height; ++row)
            std::memcpy(canvas.pixel(x, y + row), picture.pixel(0, row), static_cast<std::size_t>(m.width) * 4);
    }
    return canvas;
}

}
