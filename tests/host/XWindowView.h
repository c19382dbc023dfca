// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <SDL.h>

#include <string>

namespace lumora::host::testing {

// What the window manager reads from an SDL window's X window: its class, its minimum size and its
// icon's width (all empty or 0 when the window is not an X window).
struct XWindowView {
    std::string res_name, res_class;
    int min_w = 0, min_h = 0;
    long icon_width = 0;

    static XWindowView of(SDL_Window*);
};

}
