// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "usecases/MonitorPictures.h"
#include "platform/gfx/Texture.h"
#include "platform/services/wallpaper/Monitor.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lumora {

// The pictures of Each monitor, made from what was fetched: each monitor's own picture from the
// server where it came (sized up to the monitor when the original held fewer pixels), else its cut of
// the set pictures (MonitorPictures), each encoded as PNG. Large pictures take longer than a frame
// to size and encode, so make() is meant for a thread of its own: it reads only what it was given
// (textures never change) and writes only its own results, which the owner reads once it is done.
struct MonitorPictureMaking {
    std::vector<services::Monitor> monitors;
    // One for each monitor: the server's picture at its pixels, or none.
    std::vector<gfx::TextureRef> sized;
    // The set pictures, for the monitors without a sized one.
    std::shared_ptr<MonitorPictures const> plan;

    // The results: a picture for each monitor that has a size, in the monitors' order; the note
    // for the notice; or why none could be made.
    std::vector<services::MonitorPicture> pictures;
    std::string note;
    // Why none could be made: a monitor's cut (MonitorPictures), a picture that could not be
    // encoded (its monitor named), or memory ran out. Worded by describe().
    struct Refusal {
        enum class Kind { Cut, NotEncoded, OutOfMemory };
        Kind kind = Kind::Cut;
        MonitorPictures::CutError cut; // Cut
        std::string monitor;           // NotEncoded
    };
    std::optional<Refusal> refused;

    void make();

private:
    void make_each();
};

// "out of memory for the pictures of the monitors", "the picture for DP-1 cannot be encoded", or
// the cut's words.
std::string describe(MonitorPictureMaking::Refusal const& refusal);

}
