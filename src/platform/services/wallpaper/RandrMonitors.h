// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Result.h"
#include "platform/services/wallpaper/Monitor.h"
#include "platform/services/wallpaper/MonitorListError.h"

#include <filesystem>
#include <string>
#include <vector>

namespace lumora::services {

// The monitors of a plain X11 session, asked of the X server itself (RandR 1.5's XRRGetMonitors,
// the active ones): sizes already turned by the outputs' rotation, and the primary monitor first,
// the Xinerama order in which feh gives file N to screen N.
class RandrMonitors {
public:
    // `display` as in DISPLAY; empty for the environment's.
    static Result<std::vector<Monitor>, MonitorListError> ask(std::string const& display);
    // `feh --bg-fill A B ...`, the files in the monitors' order. feh writes ~/.fehbg as for a
    // single picture, so a session that runs it at login gets each monitor's picture back.
    static std::vector<std::string> set_command(std::vector<std::filesystem::path> const& pictures_in_order);
};

}
