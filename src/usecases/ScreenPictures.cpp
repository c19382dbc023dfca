// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "usecases/ScreenPictures.h"

#include "platform/net/Address.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lumora {

using services::Monitor;

// When two corners are equally near, the monitor listed first wins, since only a smaller distance
// replaces the best.
std::optional<Monitor> ScreenPictures::monitor_at(std::vector<Monitor> const& monitors, int x, int y)
{
    std::optional<Monitor> best;
    long long nearest = std::numeric_limits<long long>::max();
    for (Monitor const& m : monitors) {
        if (m.width <= 0 || m.height <= 0)
            continue;
        // The right and bottom edges are outside: a monitor at x 0 and 1920 wide holds 0 to 1919,
        // and 1920 belongs to its neighbour.
        if (x < m.x || y < m.y || x >= m.x + m.width || y >= m.y + m.height)
            continue;
        // Squares of large offsets overflow an int (50000 squared is 2500000000), hence long long.
        // Comparing needs no square root.
        long long dx = x - m.x, dy = y - m.y;
        long long distance = dx * dx + dy * dy;
        if (distance < nearest) {
            nearest = distance;
            best = m;
        }
    }
    return best;
}

PixelSize ScreenPictures::fitted(PixelSize box, double aspect)
{
    // Written as !(aspect > 0) so that NaN is caught too. The box comes back unchanged, even an
    // empty one.
    if (empty(box) || !(aspect > 0) || !std::isfinite(aspect))
        return box;
    // Full width is tried first: a 1280x720 box at aspect 1 gives height 1280, too tall, so it
    // becomes 720x720.
    double width = box.width, height = width / aspect;
    if (height > box.height) {
        height = box.height;
        width = height * aspect;
    }
    // A very flat or narrow shape can round to 0: 100x100 at aspect 1000 gives height 0.1, raised
    // to 1.
    return { std::max(1, static_cast<int>(std::lround(width))), std::max(1, static_cast<int>(std::lround(height))) };
}

std::string ScreenPictures::sized_address(std::string_view server, std::string_view collection, PixelSize size,
                                          std::int32_t id)
{
    if (!protocol::SizedPicturePath::within_bounds(size))
        return {};
    return net::join_address(server, protocol::SizedPicturePath::address(collection, size, id));
}

std::string ScreenPictures::original_address(std::string_view server, std::string_view collection, std::int32_t id)
{
    return net::join_address(server, protocol::SizedPicturePath::original_address(collection, id));
}

std::string ScreenPictures::enlarged_note(PixelSize screen, int picture_width, int picture_height)
{
    if (empty(screen) || picture_width <= 0 || picture_height <= 0)
        return {};
    // Here the picture is the box and the screen gives the shape: a 720x720 picture on a 2560x1440
    // screen shows 720x405. The check above also keeps the division from a zero height.
    PixelSize shown = fitted({ picture_width, picture_height }, static_cast<double>(screen.width) / screen.height);
    if (shown.width >= screen.width && shown.height >= screen.height)
        return {};
    return "the picture is shown larger than it is (" + std::to_string(screen.width) + "x"
        + std::to_string(screen.height) + " from " + std::to_string(shown.width) + "x" + std::to_string(shown.height)
        + ")";
}

}
