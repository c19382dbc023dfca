// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/UniqueFd.h"

#include <filesystem>
#include <string>

namespace lumora::store {

// Tells when another process has replaced or rewritten one file (inotify on its folder, so an
// atomic replace by rename is seen too). Nothing blocks: changed() reads the events that have come
// since it was last asked and answers at once, so the UI thread may ask every frame. Our own writes
// are reported as well; the caller compares what it reads with what it holds. Without inotify (or
// a folder that is not there yet) it never reports a change, and the caller's other checks (at
// focus, before a write) still hold.
class FileWatch {
public:
    FileWatch() = default;
    explicit FileWatch(std::filesystem::path const& file);

    bool watching() const { return m_fd.valid(); }
    // Whether the file was written, replaced or removed since the last call.
    bool changed();

private:
    UniqueFd m_fd;
    std::string m_name;
};

}
