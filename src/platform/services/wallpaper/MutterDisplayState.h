// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Result.h"
#include "platform/services/portal/DesktopPortal.h"
#include "platform/services/wallpaper/Monitor.h"
#include "platform/services/wallpaper/MonitorListError.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace lumora::services {

// GNOME's monitors, from Mutter's DisplayConfig.GetCurrentState over the session bus, read as
// typed values: (serial, monitors, logical monitors, properties). A logical monitor has a place, a
// scale and a rotation but no size: the size is the current mode of its (first) monitor, turned
// for odd rotations, and divided by the scale when the layout is in logical pixels ("layout-mode"
// 1, also when it is absent). GNOME spans one image over the layout, so every monitor is given in
// the same pixels: logical layouts are multiplied by the largest scale, so the densest monitor
// gets a picture at its own resolution.
class MutterDisplayState {
public:
    struct Mode {
        int width = 0;
        int height = 0;
        bool current = false;
    };
    struct Physical {
        std::string connector;
        std::vector<Mode> modes;
    };
    struct Logical {
        int x = 0;
        int y = 0;
        double scale = 1;
        std::uint32_t transform = 0; // 0 normal, 1 turned 90 degrees, ... 4-7 the same flipped
        std::vector<std::string> connectors;
    };
    struct State {
        std::vector<Physical> monitors;
        std::vector<Logical> logical;
        std::optional<std::uint32_t> layout_mode;
    };

    static BusMethod query();
    // The reply of GetCurrentState; why not when it is not in that shape.
    static Result<State, MonitorListError> read(sd_bus_message* reply);
    static Result<std::vector<Monitor>, MonitorListError> monitors_of(State const& state);
    // gsettings: the picture (light and dark variants, the dark one optional before GNOME 42), then
    // "spanned", so that the one image covers all monitors.
    static std::vector<std::vector<std::string>> set_commands(std::filesystem::path const& spanned_picture);
};

}
