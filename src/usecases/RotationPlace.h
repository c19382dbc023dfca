// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Random.h"

#include <cstdint>
#include <span>
#include <vector>

namespace lumora {

// Where a wallpaper rotation stands in the list of its source: the picture set last, the list as
// it was then, and, when shuffled, the pictures of this round shown so far. The list may change
// between runs (a favourite removed, another added): the rotation goes on from the next picture
// of the old list that is still there, and a shuffled round takes in the new ones.
class RotationPlace {
public:
    std::vector<std::int32_t> order; // the source's list when `last` was set
    std::int32_t last = 0;           // 0 before the first picture
    std::vector<std::int32_t> shown; // shuffled: this round's pictures, in the order they were set

    // The picture after the last one; the first one before any or once the list went round.
    // `now` must not be empty.
    std::int32_t next_in_order(std::span<std::int32_t const> now) const;
    // A picture of `now` not shown yet in this round, at random; once all were shown a new round
    // begins, with any picture but the last one. `now` must not be empty.
    std::int32_t next_shuffled(std::span<std::int32_t const> now, Random& random) const;
    // Records that `id`, picked from `now`, is the wallpaper now.
    void took(std::int32_t id, std::span<std::int32_t const> now, bool shuffled);

private:
    std::vector<std::int32_t> unshown(std::span<std::int32_t const> now) const;
};

}
