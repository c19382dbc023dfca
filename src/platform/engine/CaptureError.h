// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>

namespace lumora::engine {

// Why the frame drawn last could not be captured into a file: the kind, the file, and the cause as
// the graphics library, the encoder or the file writer gave it. Worded by describe().
struct CaptureError {
    enum class Kind { NoRenderer, NothingDrawn, NoOutput, NotReadBack, NotEncoded, NotWritten };
    Kind kind = Kind::NotReadBack;
    std::filesystem::path file;
    std::string cause; // NotReadBack: the library's message; NotEncoded, NotWritten: the encoder's or writer's
};

// "nothing has been drawn yet", "cannot read the frame back: ...", "cannot write /tmp/a.png: ..."
std::string describe(CaptureError const& error);

}
