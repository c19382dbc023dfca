// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/services/portal/DesktopSession.h"
#include "platform/services/wallpaper/WallpaperTarget.h"

#include <filesystem>
#include <string>
#include <vector>

namespace lumora::services {

// The programs that set a wallpaper where the desktop portal is missing, one plan per desktop
// kind and target. A plan with no commands is "not supported", with the reason to tell the user.
struct WallpaperPlan {
    struct Command {
        std::vector<std::string> argv;
        bool required = true; // a command whose failure does not fail the set (GNOME's dark variant)
    };

    std::vector<Command> commands;
    std::string unsupported; // why, when there are no commands
    std::string partial;     // what the commands leave undone, for the notice

    bool supported() const { return !commands.empty(); }
};

class WallpaperCommands {
public:
    static WallpaperPlan plan(DesktopKind kind, WallpaperTarget target, std::filesystem::path const& picture);

    // file:// address of an absolute path, every byte outside letters, digits, "-._~/" as %XX.
    static std::string file_uri(std::filesystem::path const& path);
    // A double-quoted argument for programs that parse their arguments again (swaymsg).
    static std::string quoted(std::string const& text);
};

}
