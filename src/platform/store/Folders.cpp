// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/store/Folders.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace lumora::store {

namespace {

// Turns environment values into the app's per-user folders and creates two of them on request.
// from_environment() gathers the raw values and hands them to from_variables(), which reads no
// environment itself, so the path rules can be run on any set of values. An unset variable arrives
// as an empty text, and base_folder() then falls back to the default under the home folder.
std::string variable(char const* name)
{
    char const* value = std::getenv(name);
    return value ? value : "";
}

// $HOME, else the account's home folder from the user database.
std::string home_folder()
{
    std::string home = variable("HOME");
    if (!home.empty())
        return home;
    std::vector<char> buffer(16384);
    passwd entry {};
    passwd* found = nullptr;
    // A user without an entry gives 0 with a null result, so both are checked. pw_dir points into
    // buffer; the return copies it before buffer is freed.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return {};
}

std::filesystem::path base_folder(std::string const& xdg_value, std::filesystem::path const& home, char const* fallback)
{
    std::filesystem::path value(xdg_value);
    // For the cache, "/tmp/c" gives /tmp/c/lumora, while "c" or "" gives .cache/lumora under home.
    if (!xdg_value.empty() && value.is_absolute())
        return value;
    return home / fallback;
}

}

Folders Folders::from_environment()
{
    return from_variables({
        .home = home_folder(),
        .data_home = variable("XDG_DATA_HOME"),
        .cache_home = variable("XDG_CACHE_HOME"),
        .config_home = variable("XDG_CONFIG_HOME"),
        .state_home = variable("XDG_STATE_HOME"),
    });
}

Folders Folders::from_variables(FolderVariables const& variables)
{
    std::filesystem::path const home(variables.home);
    return {
        .data = base_folder(variables.data_home, home, ".local/share") / "lumora",
        .cache = base_folder(variables.cache_home, home, ".cache") / "lumora",
        .config = base_folder(variables.config_home, home, ".config") / "lumora",
        .state = base_folder(variables.state_home, home, ".local/state") / "lumora",
    };
}

bool Folders::ensure() const
{
    std::error_code error;
    std::filesystem::create_directories(data, error);
    if (error)
        return false;
    std::filesystem::create_directories(cache, error);
    return !error;
}

}
