// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string_view>

namespace lumora::testing {

// A fresh, empty folder under /tmp for one test, removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(TempDir const&) = delete;
    TempDir& operator=(TempDir const&) = delete;

    std::filesystem::path const& path() const { return m_path; }
    // path() / name
    std::filesystem::path operator/(std::string_view name) const { return m_path / name; }

    // Writes a whole file below the folder (creating sub folders) and returns its path.
    std::filesystem::path write(std::string_view relative, std::string_view content) const;
    // The whole file, or "" when it cannot be read.
    std::string read(std::string_view relative) const;

private:
    std::filesystem::path m_path;
};

}
