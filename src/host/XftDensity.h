// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

namespace lumora::host {

// The density an X11 desktop asks applications to draw at: its "Xft.dpi" resource over 96 (192 is
// 2), between 1 and 4; 1 where it sets none or no X display can be opened. X11 scales nothing
// itself, so a window there is made this many times larger and drawn at its pixels.
float xft_density();

}
