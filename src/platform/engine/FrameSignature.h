// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Geometry.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace lumora::engine {

class Scene;

// A digest of what a frame of the scene shows: for every object that can be seen (shown, on the
// screen, inside its scroll views' viewports) its rectangle and what its widgets draw with. Two
// frames with the same digest look the same, so the second need not be drawn. The walk visits what
// the renderer visits, no more; `caret_blinks` is set when a focused field's caret blinks, as
// its look then changes with time alone.
//
// Parts of the screen that change on their own are kept apart as regions: each scroll view that
// lies in no other (its viewport) and a blinking caret's field. `steady` is the digest of all the
// rest (the regions' places included, not what they show); a frame whose steady digest and
// regions' places are the last one's changed only inside the regions whose digest changed.
struct FrameSignature {
    struct Region {
        Rect area;
        std::uint64_t digest = 0;
    };
    static constexpr std::size_t max_regions = 8;

    std::uint64_t digest = 0;
    bool caret_blinks = false;
    std::uint64_t steady = 0;
    std::array<Region, max_regions> regions {};
    std::size_t region_count = 0;
    bool too_many_regions = false; // then the frame has no regions to go by

    // The union of the regions that differ from `last`'s; none when anything else differs.
    std::optional<Rect> changed_area(FrameSignature const& last) const;

    static FrameSignature of(Scene&);
};

}
