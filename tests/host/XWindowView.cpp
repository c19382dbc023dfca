// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "XWindowView.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace lumora::host::testing {

// Reads back from the X server the properties a window manager would look at, using the connection
// SDL already holds, which is why the display is not closed here. Each property is read on its
// own, so a missing one leaves just its own fields at their defaults.
XWindowView XWindowView::of(SDL_Window* window)
{
    XWindowView view;
    SDL_SysWMinfo info;
    // SDL checks this version to know the layout of `info`, so it must be set before the call.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return view;
    Display* display = info.info.x11.display;
    ::Window xwindow = info.info.x11.window;
    XClassHint hint {};
    if (XGetClassHint(display, xwindow, &hint)) {
        view.res_name = hint.res_name ? hint.res_name : "";
        view.res_class = hint.res_class ? hint.res_class : "";
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    XSizeHints sizes {};
    long supplied = 0;
    if (XGetWMNormalHints(display, xwindow, &sizes, &supplied) && (sizes.flags & PMinSize)) {
        view.min_w = sizes.min_width;
        view.min_h = sizes.min_height;
    }
    Atom icon = XInternAtom(display, "_NET_WM_ICON", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    // The icon data begins with width and height, so two items suffice; format 32 items arrive as
    // longs.
    if (XGetWindowProperty(display, xwindow, icon, 0, 2, False, XA_CARDINAL, &type, &format, &count, &left, &data)
            == Success
        && data && count >= 1)
        view.icon_width = reinterpret_cast<long*>(data)[0];
    if (data)
        XFree(data);
    return view;
}

}
