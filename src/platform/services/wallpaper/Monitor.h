// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/gfx/Texture.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lumora::services {

// A monitor as the desktop lays it out. The size is in the pixels a wallpaper for it should have:
// after rotation, and after scaling where the desktop scales. The position is the monitor's place
// in the desktop's layout; where monitors have different scales it is in the layout's own units
// (sway's logical pixels), except on GNOME, whose one spanning image puts every monitor, position
// and size, in the same pixels.
struct Monitor {
    std::string name; // the desktop's own name for it: a connector ("DP-1") or a screen number ("0")
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    // The monitor's own pixels where the layout gives it in other ones (GNOME's logical layout at
    // the largest scale); 0 when they are width and height.
    int own_width = 0;
    int own_height = 0;

    bool portrait() const { return height > width; }
    int pixel_width() const { return own_width > 0 ? own_width : width; }
    int pixel_height() const { return own_height > 0 ? own_height : height; }
    bool operator==(Monitor const&) const = default;
};

// A picture for one monitor, already cut and sized to that monitor's shape.
struct MonitorPicture {
    Monitor monitor;
    gfx::TextureRef picture;
    // The same picture as a PNG file, when the caller encoded it already (off the UI thread, since a
    // 4K picture takes a while); it is written as it is.
    std::shared_ptr<std::vector<std::uint8_t> const> png = nullptr;
};

}
