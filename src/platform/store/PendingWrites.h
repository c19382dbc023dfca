// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Result.h"
#include "platform/store/Files.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace lumora::store {

// Files whose newest content could not be written yet (a full or read-only disk), kept in memory
// so the change is not lost: a scene that reads the file again reads this content, every later
// write tries these again, and so does the end of the app. It lives as long as the app, across
// scene loads.
class PendingWrites {
public:
    // Writes the file at once (write_file_atomic). On failure the content is kept, replacing what
    // was kept for that file; on success anything kept for it is dropped and the other kept files
    // are tried again.
    Result<Ok, FileError> write(std::filesystem::path const& path, std::string content);

    // The content kept for the file, when its last write failed.
    std::optional<std::string_view> kept(std::filesystem::path const& path) const;
    bool empty() const { return m_kept.empty(); }

    // Tries every kept file again; the files that still cannot be written stay kept. Returns how
    // many are left.
    std::size_t retry();

private:
    std::map<std::filesystem::path, std::string> m_kept;
};

}
