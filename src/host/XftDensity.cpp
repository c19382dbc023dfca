// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "host/XftDensity.h"

#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <algorithm>
#include <cstdlib>

namespace lumora::host {

float xft_density()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    float density = 1;
    // The resource database as the desktop set it on the root window (xrdb, the settings daemon).
    if (char const* resources = XResourceManagerString(display)) {
        XrmInitialize();
        if (XrmDatabase database = XrmGetStringDatabase(resources)) {
            char* type = nullptr;
            XrmValue value {};
            if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr) {
                double dpi = std::strtod(value.addr, nullptr);
                if (dpi > 0)
                    density = static_cast<float>(std::clamp(dpi / 96.0, 1.0, 4.0));
            }
            XrmDestroyDatabase(database);
        }
    }
    XCloseDisplay(display);
    return density;
}

}
