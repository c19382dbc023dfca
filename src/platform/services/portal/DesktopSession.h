// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace lumora::services {

// The kind of desktop session, from XDG_CURRENT_DESKTOP (a colon list, first known entry wins,
// any letter case), then SWAYSOCK, then whether it is an X11 session.
enum class DesktopKind { Gnome, Kde, Sway, PlainX11, Unknown };

struct DesktopSession {
    std::string current_desktop; // XDG_CURRENT_DESKTOP
    std::string sway_socket;     // SWAYSOCK
    std::string session_type;    // XDG_SESSION_TYPE
    std::string display;         // DISPLAY
    std::string wayland_display; // WAYLAND_DISPLAY

    static DesktopSession from_environment();
    DesktopKind kind() const;
};

char const* to_string(DesktopKind kind);

}
