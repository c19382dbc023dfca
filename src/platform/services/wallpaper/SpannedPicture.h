// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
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
// A layout larger than `max_pixels` is composed at a smaller scale, the same on both axes, so the
// layout's shape and every seam stay exact.
class SpannedPicture {
public:
    struct Part {
        Monitor monitor;
        gfx::Image picture;
    };

    struct Composed {
        gfx::Image image;
        double scale = 1; // below 1 when the layout was too large to compose at full size
    };

    // 64 million pixels (256 MB of RGBA): two 5K monitors, or three 4K ones and more.
    static constexpr long long default_max_pixels = 64LL * 1000 * 1000;

    // Why no image could be composed: no monitors, or a monitor (named) without a size or a picture.
    struct ComposeError {
        enum class Kind { NoMonitors, MonitorWithoutPicture };
        Kind kind = Kind::NoMonitors;
        std::string monitor;
    };

    static Result<Composed, ComposeError> compose(std::vector<Part> const& parts,
                                                  long long max_pixels = default_max_pixels);
};

// "there are no monitors to lay out", "monitor DP-1 has no size or no picture"
std::string describe(SpannedPicture::ComposeError const& error);

}
