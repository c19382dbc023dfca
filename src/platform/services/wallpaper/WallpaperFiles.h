// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Result.h"
#include "platform/services/gallery/NewFile.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <span>
#include <string>

namespace lumora::services {

// The pictures handed to the desktop, kept in the app's data folder ("wallpapers/"): desktops read
// the file again at login, so the one the desktop was last told about must stay. Files are kept
// per kind ("background", "lockscreen", "chooser", "crop", ...). Each set writes a new file under a
// name the desktop has not seen last time ("background.png", then "background-2.png", ...; a
// desktop that is told the same name again may keep its old copy). Only once the desktop has
// taken it do the older files of its kind go. A set that did not happen takes its own file away,
// so the folder is as it was, unless the user was told to set that file by hand: then it stays
// until the desktop takes a newer picture of its kind, or a newer one is offered so.
class WallpaperFiles {
public:
    explicit WallpaperFiles(std::filesystem::path folder) : m_folder(std::move(folder)) { }

    std::filesystem::path const& folder() const { return m_folder; }

    // A new file of that kind; the others stay until it is taken.
    Result<std::filesystem::path, NewFileError> write(std::string const& kind, std::span<std::uint8_t const> png);
    // write() in two halves, for large pictures written off the UI thread: the file alone (it
    // touches nothing of this object, so any thread may call it), then, on the owner's thread,
    // the file counted as under way like one that write() made.
    static Result<std::filesystem::path, NewFileError> write_file(std::filesystem::path const& folder,
                                                                  std::string const& kind,
                                                                  std::span<std::uint8_t const> png);
    void written(std::filesystem::path const& file, std::string const& kind) { m_under_way[file] = kind; }
    // The desktop now shows `file`: the other files of its kind go, except those of sets still
    // under way (one of them may be the next the desktop takes).
    void taken(std::filesystem::path const& file);
    // The desktop did not take `file` (cancelled, or nothing to offer the user): it goes.
    void not_taken(std::filesystem::path const& file);
    // The desktop did not take `file`, and the user was told where it is to set it by hand: it
    // stays until a newer file of its kind is taken. Older offers of its kind go; the file the
    // desktop shows stays.
    void offered(std::filesystem::path const& file);
    // Whether the folder holds a file of that kind.
    bool holds(std::string const& kind) const;
    // The desktop no longer shows any file of that kind: they go, except those of sets under way.
    void forget(std::string const& kind);

private:
    std::filesystem::path m_folder;
    std::map<std::filesystem::path, std::string> m_under_way; // file -> kind
    std::map<std::string, std::filesystem::path> m_shown;     // kind -> the file the desktop took this run
    std::set<std::filesystem::path> m_offered;                // offered this run: never the one shown
};

}
