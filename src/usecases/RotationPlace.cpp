// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "usecases/RotationPlace.h"

#include <algorithm>
#include <cassert>

namespace lumora {

namespace {

bool holds(std::span<std::int32_t const> list, std::int32_t id)
{
    return std::find(list.begin(), list.end(), id) != list.end();
}

}

std::int32_t RotationPlace::next_in_order(std::span<std::int32_t const> now) const
{
    assert(!now.empty() && "a rotation needs at least one picture");
    if (auto at = std::find(now.begin(), now.end(), last); last != 0 && at != now.end())
        return std::next(at) == now.end() ? now.front() : *std::next(at);
    // The last picture has gone from the list: the first picture after it in the old list that is
    // still there comes next.
    if (auto was = std::find(order.begin(), order.end(), last); last != 0 && was != order.end()) {
        for (auto later = std::next(was); later != order.end(); ++later) {
            if (holds(now, *later))
                return *later;
        }
    }
    return now.front();
}

std::vector<std::int32_t> RotationPlace::unshown(std::span<std::int32_t const> now) const
{
    std::vector<std::int32_t> left;
    for (std::int32_t id : now) {
        if (!holds(shown, id) && !holds(left, id))
            left.push_back(id);
    }
    return left;
}

std::int32_t RotationPlace::next_shuffled(std::span<std::int32_t const> now, Random& random) const
{
    assert(!now.empty() && "a rotation needs at least one picture");
    std::vector<std::int32_t> left = unshown(now);
    if (left.empty()) {
        // A new round; it does not begin with the picture the last one ended with.
        for (std::int32_t id : now) {
            if ((id != last || now.size() == 1) && !holds(left, id))
                left.push_back(id);
        }
        if (left.empty())
            left.push_back(now.front());
    }
    return left[static_cast<std::size_t>(random.range(0, static_cast<int>(left.size())))];
}

void RotationPlace::took(std::int32_t id, std::span<std::int32_t const> now, bool shuffled)
{
    order.assign(now.begin(), now.end());
    last = id;
    if (!shuffled) {
        shown.clear();
        return;
    }
    // Pictures no longer in the list are no part of the round.
    std::erase_if(shown, [&](std::int32_t kept) { return !holds(now, kept); });
    if (holds(shown, id))
        shown.clear(); // the round was over: this is the first of the next
    shown.push_back(id);
}

}
