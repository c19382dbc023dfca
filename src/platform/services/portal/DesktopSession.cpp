// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/services/portal/DesktopSession.h"

#include <cctype>
#include <cstdlib>
#include <string_view>

namespace lumora::services {

namespace {

// Classifies the desktop session in two steps: from_environment() copies five environment
// variables into a plain struct, and kind() decides from those copies alone, so a later change of
// the environment does not alter the answer. An unset variable and an empty one both arrive as an
// empty string, which kind() treats as not given. Names are compared in lower case, and
// to_string() turns the result into a short word.
std::string env(char const* name)
{
    char const* value = std::getenv(name);
    return value ? value : "";
}

std::string lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}

DesktopSession DesktopSession::from_environment()
{
    return { env("XDG_CURRENT_DESKTOP"), env("SWAYSOCK"), env("XDG_SESSION_TYPE"), env("DISPLAY"),
             env("WAYLAND_DISPLAY") };
}

DesktopKind DesktopSession::kind() const
{
    std::string_view list = current_desktop;
    while (!list.empty()) {
        auto colon = list.find(':');
        std::string entry = lower(list.substr(0, colon));
        if (entry == "gnome" || entry.starts_with("gnome-"))
            return DesktopKind::Gnome;
        if (entry == "kde")
            return DesktopKind::Kde;
        if (entry == "sway")
            return DesktopKind::Sway;
        if (colon == std::string_view::npos)
            break;
        // The entry goes together with its colon: "ubuntu:GNOME" first yields "ubuntu", which
        // matches nothing, then "gnome".
        list.remove_prefix(colon + 1);
    }
    if (!sway_socket.empty())
        return DesktopKind::Sway;
    // feh only where no desktop is named: a named desktop draws its own background over feh's.
    std::string type = lower(session_type);
    // Without a session type, DISPLAY counts as X11 only if WAYLAND_DISPLAY is empty, since
    // Xwayland sets DISPLAY in Wayland sessions too.
    bool x11 = type == "x11" || (type.empty() && !display.empty() && wayland_display.empty());
    if (x11 && current_desktop.empty())
        return DesktopKind::PlainX11;
    return DesktopKind::Unknown;
}

char const* to_string(DesktopKind kind)
{
    switch (kind) {
    case DesktopKind::Gnome: return "gnome";
    case DesktopKind::Kde: return "kde";
    case DesktopKind::Sway: return "sway";
    case DesktopKind::PlainX11: return "feh";
    case DesktopKind::Unknown: return "desktop";
    }
    return "desktop";
}

}
