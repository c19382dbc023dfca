#pragma once

#include "usecases/RotationPlace.h"
#include "platform/core/Result.h"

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
    static RotationState read(std::filesystem::path const& file);
    // Replaces the file as one step (a crash leaves the old one or the new one).
    Result<Ok, std::string> write(std::filesystem::path const& file) const;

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
