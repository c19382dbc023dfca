// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Result.h"

#include <filesystem>
#include <string>

namespace lumora::engine {
class Engine;
}

namespace lumora::services {

// A capture of the frame drawn last, as a PNG file (whatever the file name's ending says), at a
// whole-number scale factor (1 keeps the window's size). The file appears whole or not at all.
class ScreenCapture {
public:
    static Result<Ok, std::string> capture(engine::Engine& engine, std::filesystem::path const& file, int scale = 1);
};

}
