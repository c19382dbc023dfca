// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "usecases/RotationPlace.h"
#include "platform/core/PathError.h"
#include "platform/core/Result.h"
#include "platform/core/UniqueFd.h"

#include <filesystem>
#include <map>
#include <string>

namespace lumora {

// The places of the wallpaper rotations, one per source and picture set ("favourites Phone",
// "popular Tablet", "keyword:Sea Phone"), kept between runs in a small JSON file:
//   {"favourites Phone":{"last":3,"order":[1,2,3],"shown":[]}}
// A file that is missing or damaged, and any place in it that is, starts from the beginning.
class RotationState {
public:
    // Held from reading the places to writing them back: a second rotation at the same time waits
    // for it, then reads where the first one left off (rather than both setting one picture).
    // The lock is on "rotation.json.lock" beside the file, which the atomic writes never replace.
    class Lock {
    public:
        explicit Lock(UniqueFd fd) : m_fd(std::move(fd)) { }

    private:
        UniqueFd m_fd;
    };
    // Waits until no other process holds the lock of `file`.
    static Result<Lock, PathError> lock(std::filesystem::path const& file);

    static RotationState read(std::filesystem::path const& file);
    // Replaces the file as one step (a crash leaves the old one or the new one).
    Result<Ok, PathError> write(std::filesystem::path const& file) const;

    RotationPlace& place(std::string const& source) { return m_places[source]; }

    // "rotation.json" in the state folder.
    static std::filesystem::path file_in(std::filesystem::path const& state_folder)
    {
        return state_folder / "rotation.json";
    }

private:
    std::map<std::string, RotationPlace> m_places;
};

}
