// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/services/wallpaper/WallpaperFiles.h"

#include "platform/services/gallery/NewFile.h"

#include <algorithm>
#include <vector>

namespace lumora::services {

namespace {

// "background.png" or "background-N.png".
bool belongs_to(std::string const& file_name, std::string const& kind)
{
    // The bare name is the kind's first file and carries no number, so it is matched whole before
    // the numbered form is tried.
    if (file_name == kind + ".png")
        return true;
    std::string prefix = kind + "-";
    // The prefix ends in "-" and the suffix starts with ".", so the two cannot overlap in a
    // matching name, and the subtraction below cannot go under zero.
    if (!file_name.starts_with(prefix) || !file_name.ends_with(".png"))
        return false;
    // "background-12.png" has 17 characters: less 11 for "background-" and 4 for ".png" that
    // leaves the 2 of "12". "background-.png" leaves none and is turned down, as is a name with
    // letters there, so a longer kind that starts with this one is not mistaken for it.
    std::string number = file_name.substr(prefix.size(), file_name.size() - prefix.size() - 4);
    return !number.empty() && std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}

Result<std::filesystem::path, NewFileError> WallpaperFiles::write(std::string const& kind,
                                                                  std::span<std::uint8_t const> png)
{
    auto file = write_file(m_folder, kind, png);
    // Only a file that was really written counts as under way; after a failure there is nothing
    // for taken(), offered() or not_taken() to settle.
    if (file)
        written(*file, kind);
    return file;
}

Result<std::filesystem::path, NewFileError> WallpaperFiles::write_file(std::filesystem::path const& folder,
                                                                       std::string const& kind,
                                                                       std::span<std::uint8_t const> png)
{
    return NewFile::write(folder, kind + ".png", png);
}

void WallpaperFiles::taken(std::filesystem::path const& file)
{
    auto it = m_under_way.find(file);
    // A file is settled once: when it is not under way, nothing is recorded or removed.
    if (it == m_under_way.end())
        return;
    // Copied before the erase, which destroys the string the iterator points to.
    std::string kind = it->second;
    m_under_way.erase(it);
    // Remembered so that a later offered() keeps this file, whatever its age.
    m_shown[kind] = file;
    std::error_code ec;
    for (auto const& entry : std::filesystem::directory_iterator(m_folder, ec)) {
        auto const& path = entry.path();
        if (path != file && !m_under_way.contains(path) && belongs_to(path.filename().string(), kind))
            std::filesystem::remove(path, ec);
    }
}

void WallpaperFiles::offered(std::filesystem::path const& file)
{
    auto it = m_under_way.find(file);
    if (it == m_under_way.end())
        return;
    std::string kind = it->second;
    m_under_way.erase(it);
    // Each take removes the older files of its kind, and files offered since are newer: so the
    // oldest file left from an earlier run may be the one the desktop shows. That one (or the one
    // taken in this run) and this newest offer stay; other offers go, so failed sets do not pile up.
    m_offered.insert(file);
    std::error_code ec;
    std::vector<std::pair<std::filesystem::file_time_type, std::filesystem::path>> others;
    for (auto const& entry : std::filesystem::directory_iterator(m_folder, ec)) {
        auto const& path = entry.path();
        if (path == file || m_under_way.contains(path) || !belongs_to(path.filename().string(), kind))
            continue;
        // An earlier offer of this run was never taken, so it goes at once and does not compete
        // for the place of the oldest file.
        if (m_offered.contains(path)) {
            std::filesystem::remove(path, ec);
            continue;
        }
        std::error_code time_error;
        auto time = std::filesystem::last_write_time(path, time_error);
        // A file whose time cannot be read counts as the oldest, so it sorts to the front.
        others.emplace_back(time_error ? std::filesystem::file_time_type::min() : time, path);
    }
    std::sort(others.begin(), others.end());
    auto shown = m_shown.find(kind);
    // With nothing taken in this run, "background.png" from 10:00 and "background-2.png" from
    // 11:00, an offer of "background-3.png" keeps the first and removes the second. With no others
    // the path is empty and the loop below has nothing to do.
    std::filesystem::path const keep = shown != m_shown.end() ? shown->second
        : others.empty()                                      ? std::filesystem::path()
                                                              : others.front().second;
    for (auto const& [time, path] : others) {
        if (path != keep)
            std::filesystem::remove(path, ec);
    }
}

void WallpaperFiles::not_taken(std::filesystem::path const& file)
{
    // Removing only what was still under way means a late call cannot delete a file that taken()
    // or offered() has already settled.
    if (m_under_way.erase(file) == 0)
        return;
    std::error_code ec;
    std::filesystem::remove(file, ec);
}

bool WallpaperFiles::holds(std::string const& kind) const
{
    std::error_code ec;
    for (auto const& entry : std::filesystem::directory_iterator(m_folder, ec)) {
        // Files still under way count too, since only the names in the folder are looked at.
        if (belongs_to(entry.path().filename().string(), kind))
            return true;
    }
    return false;
}

void WallpaperFiles::forget(std::string const& kind)
{
    std::error_code ec;
    // The paths are gathered first and removed after the walk, so the folder does not change under
    // the iterator.
    std::vector<std::filesystem::path> gone;
    for (auto const& entry : std::filesystem::directory_iterator(m_folder, ec)) {
        if (belongs_to(entry.path().filename().string(), kind) && !m_under_way.contains(entry.path()))
            gone.push_back(entry.path());
    }
    for (auto const& path : gone)
        std::filesystem::remove(path, ec);
    // If the entry stayed, the next offered() would keep a path that is gone instead of the oldest
    // file left.
    m_shown.erase(kind);
}

}
