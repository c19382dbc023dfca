// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "host/WindowPlacement.h"

#include <algorithm>
#include <cmath>

namespace lumora::host {

// Computes the window's inner rectangle from the usable area less the frame. Sizes are raised to
// at least 1, so the scale never divides by zero.
WindowPlacement WindowPlacement::fit(SDL_Point wanted, SDL_Point minimum, SDL_Rect usable, Frame frame)
{
    // The room for the window's inside once its frame (title bar, borders) is counted.
    int room_w = std::max(1, usable.w - frame.left - frame.right);
    int room_h = std::max(1, usable.h - frame.top - frame.bottom);
    wanted.x = std::max(1, wanted.x);
    wanted.y = std::max(1, wanted.y);

    // Wanted 1600 by 1200 in a room of 1280 by 770: the scale is 770 / 1200, giving 1027 by 770.
    double scale = std::min({ 1.0, static_cast<double>(room_w) / wanted.x, static_cast<double>(room_h) / wanted.y });
    int w = std::min(room_w, static_cast<int>(std::lround(wanted.x * scale)));
    int h = std::min(room_h, static_cast<int>(std::lround(wanted.y * scale)));
    // The minimum is cut to the room first because std::clamp needs its lower bound not above the
    // upper. Raising one side to it can change the shape.
    w = std::clamp(w, std::min(minimum.x, room_w), room_w);
    h = std::clamp(h, std::min(minimum.y, room_h), room_h);

    WindowPlacement placement;
    placement.rect.w = w;
    placement.rect.h = h;
    placement.rect.x = usable.x + frame.left + (room_w - w) / 2;
    placement.rect.y = usable.y + frame.top + (room_h - h) / 2;
    return placement;
}

}
