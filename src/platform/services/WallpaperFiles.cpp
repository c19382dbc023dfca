/*
 * Writes the new picture first and deletes that target's other files only afterwards, so a failed
 * write leaves the earlier picture in place.
 */
#include "platform/services/WallpaperFiles.h"

#include "platform/services/NewFile.h"

#include <algorithm>

namespace lumora::services {

namespace {

// "background.png" or "background-N.png".
bool belongs_to(std::string const& file_name, std::string const& stem)
{
    if (file_name == stem + ".png")
        return true;
    std::string prefix = stem + "-";
    if (!file_name.starts_with(prefix) || !file_name.ends_with(".png"))
        return false;
    // The prefix ends in a dash, so it cannot overlap ".png" and this length cannot go below zero;
    // "background-.png" gives an empty number and does not match.
    std::string number = file_name.substr(prefix.size(), file_name.size() - prefix.size() - 4);
    return !number.empty() && std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}

Result<std::filesystem::path, std::string> WallpaperFiles::write(WallpaperTarget target, std::span<std::uint8_t const> png)
{
    std::string stem = portal_name(target);
    // The older file still holds its name here, so the names alternate: background.png,
    // background-2.png, then background.png again.
    auto written = NewFile::write(m_folder, stem + ".png", png);
    if (!written)
        return written.error();
    std::error_code ec;
    for (auto const& entry : std::filesystem::directory_iterator(m_folder, ec)) {
        std::string name = entry.path().filename().string();
        if (entry.path() != *written && belongs_to(name, stem))
            std::filesystem::remove(entry.path(), ec);
    }
    return *written;
}

}
