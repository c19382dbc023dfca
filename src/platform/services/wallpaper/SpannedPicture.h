#pragma once

#include "platform/core/Result.h"
#include "platform/gfx/Image.h"
#include "platform/services/wallpaper/Monitor.h"

#include <string>
#include <vector>

namespace lumora::services {

// One image laid out exactly like the monitors, for a desktop that spans a single picture over all
// of them (GNOME's "spanned" stretches the image to the monitors' bounding box, whatever its
// aspect): the canvas is that bounding box, its origin the layout's top-left corner, each
// monitor's picture at its rectangle (scaled to it when its size differs), black between them.
class SpannedPicture {
public:
    struct Part {
        Monitor monitor;
        gfx::Image picture;
    };

    // The largest canvas composed, in pixels (a layout beyond it is refused, not drawn).
    static constexpr long long max_pixels = 160LL * 1000 * 1000;

    static Result<gfx::Image, std::string> compose(std::vector<Part> const& parts);
};

}
