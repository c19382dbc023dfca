// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace lumora::services::testing {

// `systemd-analyze verify --user` on unit files. It reports what it dislikes on standard error
// also when it exits 0 (an unknown key is only a warning), so whatever it prints there counts as a
// failure. None when the tool is not installed; else "" for units it accepts, or what it said.
inline std::optional<std::string> verify_user_units(std::vector<std::filesystem::path> const& units,
                                                    std::filesystem::path const& runtime_dir)
{
    std::filesystem::path tool;
    for (char const* folder : { "/usr/bin", "/bin" }) {
        if (std::filesystem::exists(std::filesystem::path(folder) / "systemd-analyze"))
            tool = std::filesystem::path(folder) / "systemd-analyze";
    }
    if (tool.empty())
        return std::nullopt;
    // The user manager it builds needs a runtime folder of its own.
    std::filesystem::create_directories(runtime_dir);
    std::string command = "XDG_RUNTIME_DIR='" + runtime_dir.string() + "' '" + tool.string() + "' verify --user";
    for (auto const& unit : units)
        command += " '" + unit.string() + "'";
    command += " 2>&1 >/dev/null";
    std::string said;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return std::string("systemd-analyze could not be started");
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe))
        said += buffer;
    int status = ::pclose(pipe);
    if (status != 0)
        said += "exit status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : status);
    return said;
}

}
