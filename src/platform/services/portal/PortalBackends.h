// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::services {

// Which installed xdg-desktop-portal backend answers an interface for the running desktop. The
// portal hands a call to a backend meant for the desktop ("UseIn=" of the backends'
// "*.portal" files; from 1.17 also a "<desktop>-portals.conf" or "portals.conf" that names it),
// and when none is meant for it, to any installed backend that has the interface. Such a stranger
// answers for its own desktop: GNOME's backend says "done" on KDE, sway or plain X11 after writing
// GNOME's settings, and the screen shows the old picture. So a caller uses the portal only where
// serving() names a backend.
class PortalBackends {
public:
    struct Folders {
        std::vector<std::filesystem::path> portals; // folders of "*.portal" files
        std::vector<std::filesystem::path> configs; // folders of "*-portals.conf", in the portal's order
    };

    struct Backend {
        std::string name; // the file's name without ".portal": "gnome", "kde", "gtk"
        std::vector<std::string> interfaces;
        std::vector<std::string> use_in; // lower case
        bool has(std::string_view interface) const;
    };

    // $XDG_DESKTOP_PORTAL_DIR or /usr/share/xdg-desktop-portal/portals; the configuration folders
    // under $XDG_CONFIG_HOME, $XDG_CONFIG_DIRS, /etc, $XDG_DATA_HOME, $XDG_DATA_DIRS and /usr/share.
    static Folders from_environment();

    explicit PortalBackends(Folders folders);

    // The backend meant to answer `interface` (an impl interface, "org.freedesktop.impl.portal.
    // Wallpaper") on the desktops of XDG_CURRENT_DESKTOP (a colon list); none when only a
    // backend of another desktop has it.
    std::optional<std::string> serving(std::string_view interface, std::string const& current_desktop) const;
    // Every installed backend that has the interface, for log lines.
    std::vector<std::string> offering(std::string_view interface) const;

    std::vector<Backend> const& backends() const { return m_backends; }

private:
    // What a portals.conf names for the interface: a list of backend names, or nothing.
    std::optional<std::vector<std::string>> configured(std::string_view interface,
                                                       std::vector<std::string> const& desktops) const;

    Folders m_folders;
    std::vector<Backend> m_backends; // by file name, as the portal orders them
};

}
