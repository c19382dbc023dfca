#pragma once

#include "platform/core/Result.h"
#include "platform/services/wallpaper/MonitorWays.h"

#include <string>
#include <string_view>
#include <vector>

namespace lumora::services {

// KDE Plasma's screens, through the shell's scripting interface (org.kde.PlasmaShell.evaluateScript
// over gdbus, which can pass any string): a script prints "screen x y width height" per desktop of
// the current activity on a connected screen, and another sets one image per screen ("Scaled and
// cropped", FillMode 2) and prints how many it set. Plasma's scripts see screens in logical pixels
// only, with no scale: the sizes are those, so on a scaled screen the picture is smaller than the
// screen's pixels (the log says so).
class PlasmaScreens {
public:
    static std::vector<std::string> query();
    static Result<std::vector<Monitor>, std::string> parse(std::string_view reply);
    static EachMonitorStep set_step(std::vector<MonitorFile> const& files);

    // The lines the script printed, out of gdbus's reply "('...',)"; empty lines left out.
    static Result<std::vector<std::string>, std::string> printed(std::string_view reply);
};

}
