// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <SDL.h>

namespace lumora::host {

// Where a window of a wanted size goes on a display: the size scaled down (shape kept) until it
// fits the usable area, which is what the panels and docks leave, the window's frame taken off;
// never below the minimum the layout needs to stay legible (a minimum larger than the area is cut
// to the area); centred in the area. Sizes and positions are in SDL's screen coordinates.
struct WindowPlacement {
    SDL_Rect rect {};

    struct Frame {
        int top = 0, left = 0, bottom = 0, right = 0;
        bool operator==(Frame const&) const = default;
    };

    static WindowPlacement fit(SDL_Point wanted, SDL_Point minimum, SDL_Rect usable, Frame frame);
};

}
