// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Result.h"
#include "platform/engine/CaptureError.h"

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
    // Why the screen could not be captured into the file: the kind, the file, and the renderer's
    // error. Worded by describe().
    struct Error {
        enum class Kind { NoRenderer, NotCaptured, NotWritten, NotReadBack, NotAPicture };
        Kind kind = Kind::NotCaptured;
        std::filesystem::path file;
        engine::CaptureError capture; // NotCaptured
    };

    static Result<Ok, Error> capture(engine::Engine& engine, std::filesystem::path const& file, int scale = 1);
};

// "nothing draws the screen here", "cannot write /home/u/.local/share/lumora/deneme0.jpg", ...
std::string describe(ScreenCapture::Error const& error);

}
