// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Result.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace lumora::services {

// Writes a file that never replaces one already there. The bytes go to a temporary file in the
// folder first (flushed to the disk), which is then linked to its name; a plain rename would
// replace a file of that name. A taken name gets "-2", "-3", ... before its ending
// ("12345.png" -> "12345-2.png"). The folder is created when missing.
class NewFile {
public:
    static constexpr int max_tries = 10000;

    static Result<std::filesystem::path, std::string> write(std::filesystem::path const& folder,
                                                            std::string_view file_name,
                                                            std::span<std::uint8_t const> bytes);

    // "name.ext" for try 1, "name-N.ext" after.
    static std::string numbered(std::string_view file_name, int number);

    // A name that is one plain file name: no folder separator, not "." or "..", no NUL.
    static bool is_plain_name(std::string_view name);
};

}
