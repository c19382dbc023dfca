#pragma once

#include "platform/core/Result.h"
#include "platform/services/wallpaper/Monitor.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::services {

// GNOME's monitors, from Mutter's DisplayConfig.GetCurrentState as gdbus prints it:
// (serial, monitors, logical monitors, properties). A logical monitor has a place, a scale and a
// rotation but no size: the size is the current mode of its (first) monitor, turned for odd
// rotations, and divided by the scale when the layout is in logical pixels ("layout-mode" 1, also
// when it is absent). GNOME spans one image over the layout, so every monitor is given in the same
// pixels: logical layouts are multiplied by the largest scale, so the densest monitor gets a
// picture at its own resolution.
class MutterDisplayState {
public:
    static std::vector<std::string> query();
    static Result<std::vector<Monitor>, std::string> parse(std::string_view reply);
    // gsettings: the picture (light and dark variants, the dark one optional before GNOME 42), then
    // "spanned", so that the one image covers all monitors.
    static std::vector<std::vector<std::string>> set_commands(std::filesystem::path const& spanned_picture);
};

}
