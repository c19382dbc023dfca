// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace lumora::server {

// One picture of a set: its identifier, like count and three keywords (slots A, B, C).
struct PictureRecord {
    std::int32_t id = 0;
    std::int32_t likes = 0;
    std::array<std::string, 3> keys;

    bool operator==(PictureRecord const&) const = default;
};

}
