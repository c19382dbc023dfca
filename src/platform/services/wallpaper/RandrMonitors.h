#pragma once

#include "platform/core/Result.h"
#include "platform/services/wallpaper/Monitor.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::services {

// The monitors of a plain X11 session, from `xrandr --listactivemonitors`: a line "Monitors: N",
// then " I: [+][*]NAME W/MMWxH/MMH+X+Y  OUTPUT..." per monitor, sizes already turned by the
// outputs' rotation. That order (the primary monitor first) is the Xinerama order in which feh
// gives file N to screen N.
class RandrMonitors {
public:
    static std::vector<std::string> query();
    static Result<std::vector<Monitor>, std::string> parse(std::string_view reply);
    // `feh --bg-fill A B ...`, the files in the monitors' order. feh writes ~/.fehbg as for a
    // single picture, so a session that runs it at login gets each monitor's picture back.
    static std::vector<std::string> set_command(std::vector<std::filesystem::path> const& pictures_in_order);
};

}
