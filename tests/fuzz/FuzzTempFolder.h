// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Log.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace lumora::fuzz {

// A folder of the target's own, made at the first input and removed at exit (never freed, as the
// exit handler needs it). The log is kept quiet: the readers log every damaged file.
inline std::filesystem::path const& temp_folder(char const* name)
{
    static std::filesystem::path* made = nullptr;
    if (!made) {
        std::string pattern
            = (std::filesystem::temp_directory_path() / (std::string("lumora-fuzz-") + name + "-XXXXXX")).string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        made = new std::filesystem::path(pattern);
        std::atexit([] { std::filesystem::remove_all(*made); });
        Log::instance().set_echo(false);
    }
    return *made;
}

// Without the atomic writer's flush to the disk, which would make each input take milliseconds.
inline bool write_plainly(std::filesystem::path const& file, std::string_view bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

}
