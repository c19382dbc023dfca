// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Object.h"
#include "platform/gfx/Codec.h"

#include <algorithm>
#include <cmath>

namespace lumora::engine {

// The box a downloaded picture is decoded for when it is shown in this object: the object's
// rectangle at twice its size, so a larger window or a zoom still looks sharp, and a generous
// thumbnail's box before the object's first layout. A picture is never decoded at full size only
// to be shown small.
inline gfx::Fit picture_fit(Object const& view)
{
    constexpr float sharpness = 2;
    constexpr int before_layout = 512;
    Rect const rect = view.rect();
    if (rect.w < 1 || rect.h < 1)
        return { before_layout, before_layout };
    auto side = [](float length) {
        return std::clamp(static_cast<int>(std::ceil(length * sharpness)), 1, gfx::max_picture_side);
    };
    return { side(rect.w), side(rect.h) };
}

// The box of a full-size picture: the user's screen, else the app's own screen size.
inline gfx::Fit screen_fit(int display_width, int display_height, Vec2 app_screen)
{
    if (display_width > 0 && display_height > 0)
        return { display_width, display_height };
    return { static_cast<int>(std::ceil(app_screen.x * 2)), static_cast<int>(std::ceil(app_screen.y * 2)) };
}

}
