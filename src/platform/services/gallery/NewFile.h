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

// Why a new file could not be written: the kind, the file or folder it was about, the name asked
// for, and the system's errno. Worded by describe() where it is shown.
struct NewFileError {
    enum class Kind { NotPlainName, FolderNotMade, TemporaryNotMade, NotWritten, NotNamed, EveryNameTaken };
    Kind kind = Kind::NotWritten;
    std::filesystem::path path; // the folder, the temporary file or the name it was to take
    std::string name;           // NotPlainName, EveryNameTaken: the name asked for
    int code = 0;               // errno
};
// "cannot write in /home/u/Pictures/Lumora: Permission denied", ...
std::string describe(NewFileError const& error);

// Writes a file that never replaces one already there. The bytes go to a temporary file in the
// folder first (flushed to the disk), which is then linked to its name; a plain rename would
// replace a file of that name. A taken name gets "-2", "-3", ... before its ending
// ("12345.png" -> "12345-2.png"). The folder is created when missing.
class NewFile {
public:
    static constexpr int max_tries = 10000;

    static Result<std::filesystem::path, NewFileError> write(std::filesystem::path const& folder,
                                                             std::string_view file_name,
                                                             std::span<std::uint8_t const> bytes);

    // "name.ext" for try 1, "name-N.ext" after.
    static std::string numbered(std::string_view file_name, int number);

    // A name that is one plain file name: no folder separator, not "." or "..", no NUL.
    static bool is_plain_name(std::string_view name);
};

}
