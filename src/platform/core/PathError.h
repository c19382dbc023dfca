// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/SystemError.h"

#include <filesystem>
#include <string>

namespace lumora {

// A file that could not be used: what was being done to it, the file, and the system's reason.
// Worded by describe() where it is shown.
struct PathError {
    enum class Kind { Open, Lock, Read, Write, Remove };
    Kind kind = Kind::Open;
    std::filesystem::path path;
    SystemError system;

    // The error of the last failed call (errno) on `path`.
    static PathError from_errno(Kind kind, std::filesystem::path path);
};

// "/home/u/.local/state/lumora/rotation.json could not be written (rename: No space left on device)"
std::string describe(PathError const& error);

}
