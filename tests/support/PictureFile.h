// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/gfx/Image.h"

#include <filesystem>
#include <optional>

namespace lumora::testing {

// A picture file (PNG or JPEG) decoded; none when it cannot be read or is no picture.
std::optional<gfx::Image> read_picture(std::filesystem::path const& file);

}
