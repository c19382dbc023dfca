// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Result.h"
#include "platform/services/wallpaper/Monitor.h"
#include "platform/services/wallpaper/MonitorListError.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::services {

// sway's outputs, from `swaymsg -r -t get_outputs`: a JSON array with one object per output. Only
// active outputs count. Their "rect" is the output's place in the layout in logical pixels (after
// rotation and scaling), so the picture an output needs is rect times its scale; the position
// stays the layout's.
class SwayOutputs {
public:
    static std::vector<std::string> query();
    static Result<std::vector<Monitor>, MonitorListError> parse(std::string_view reply);
    // `swaymsg output NAME bg FILE fill`, name and file quoted: sway parses its arguments again.
    static std::vector<std::string> set_command(Monitor const& monitor, std::filesystem::path const& picture);
    // What sway said went wrong with a command: its reply is a list of {"success", "error"}, one
    // per command; empty when every command succeeded (or the reply is not such a list).
    static std::string command_error(std::string_view reply);
};

}
