// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Result.h"
#include "platform/services/portal/DesktopPortal.h"
#include "platform/services/wallpaper/MonitorListError.h"
#include "platform/services/wallpaper/MonitorWays.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::services {

// KDE Plasma's screens, through the shell's scripting interface (org.kde.PlasmaShell.evaluateScript
// over the session bus, its one text argument and its reply typed): a script prints "screen x y
// width height" per desktop of the current activity on a connected screen, and another sets one
// image per screen ("Scaled and cropped", FillMode 2) and prints how many it set. Plasma's
// scripts see screens in logical pixels only, with no scale: the sizes are those, so on a scaled
// screen the picture is smaller than the screen's pixels (the log says so).
class PlasmaScreens {
public:
    static BusMethod query();
    // The screens in what the listing script printed.
    static Result<std::vector<Monitor>, MonitorListError> parse(std::string_view printed);
    static EachMonitorStep set_step(std::vector<MonitorFile> const& files);
    // The text a script printed: evaluateScript's reply; none when the reply is not a text.
    static std::optional<std::string> printed(sd_bus_message* reply);
};

}
