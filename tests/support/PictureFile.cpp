// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "support/PictureFile.h"

#include "platform/gfx/Codec.h"
#include "platform/store/Files.h"

#include <cstdint>
#include <span>

namespace lumora::testing {

// Reads the whole file into memory, then decodes those bytes in place through a span; a failed
// read and a failed decode both come back as std::nullopt.
std::optional<gfx::Image> read_picture(std::filesystem::path const& file)
{
    auto bytes = store::read_file(file);
    if (!bytes)
        return std::nullopt;
    auto image = gfx::decode_image(std::span(reinterpret_cast<std::uint8_t const*>(bytes->data()), bytes->size()));
    if (!image)
        return std::nullopt;
    return std::move(*image);
}

}
