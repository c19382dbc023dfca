// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace lumora::services {

// The user's folders as xdg-user-dirs records them in $XDG_CONFIG_HOME/user-dirs.dirs. The file is
// parsed, never run as a shell script: a value is the text between the quotes, with a leading
// "$HOME" expanded and backslash escapes undone; a value that is neither under $HOME nor absolute
// is ignored.
class UserDirs {
public:
    // XDG_PICTURES_DIR, else ~/Pictures; empty when there is no home folder to go by.
    static std::filesystem::path pictures_folder();

    // A path as the user reads it in a notice: below the home folder, relative to it
    // ("Pictures/Lumora/123.jpg", or "~/.local/share/..." with `tilde`); elsewhere, whole.
    static std::string shown(std::filesystem::path const& path, bool tilde = false);

    // The value of one key ("XDG_PICTURES_DIR") in the text of a user-dirs.dirs file.
    static std::optional<std::filesystem::path> lookup(std::string_view file_text, std::string_view key,
                                                       std::filesystem::path const& home);
};

}
