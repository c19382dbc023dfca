// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>

namespace lumora::store {

// The environment values the folders are worked out from; an empty text stands for unset.
struct FolderVariables {
    std::string home;
    std::string data_home;   // XDG_DATA_HOME
    std::string cache_home;  // XDG_CACHE_HOME
    std::string config_home; // XDG_CONFIG_HOME
    std::string state_home;  // XDG_STATE_HOME
};

// Where the app keeps its files: data (prefs, favourites), cache (downloaded pictures), config
// (lumora.toml) and state (where a wallpaper rotation stands). Each is the XDG base folder followed by "lumora". An XDG
// value that is empty or relative is ignored, as the XDG rules say, and the default under the home folder is used.
struct Folders {
    std::filesystem::path data;
    std::filesystem::path cache;
    std::filesystem::path config;
    std::filesystem::path state;

    static Folders from_environment();
    static Folders from_variables(FolderVariables const& variables);

    // Creates the data and cache folders; false when either cannot be made.
    bool ensure() const;
};

}
