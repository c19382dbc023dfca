// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The JPEG and PNG decoders behind their limits, with and without a box to fit: a picture that
// comes out is well formed, within the limits, and no larger than its box needs.
#include "FuzzCheck.h"
#include "platform/gfx/Codec.h"

#include <span>

using namespace lumora;

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    if (size < 2)
        return 0;
    // The first two bytes choose the box (0: that side is free), the rest is the picture.
    gfx::Fit const fit { data[0] % 48, data[1] % 48 };
    std::span<std::uint8_t const> const bytes(data + 2, size - 2);
    auto picture = gfx::decode_image(bytes, fit);
    if (!picture)
        return 0;
    gfx::Image const& image = *picture;
    FUZZ_REQUIRE(image.width > 0 && image.height > 0);
    FUZZ_REQUIRE(gfx::within_picture_limits(image.width, image.height));
    FUZZ_REQUIRE(image.rgba.size() == static_cast<std::size_t>(image.width) * image.height * 4);
    if (fit.width > 0 && fit.height > 0)
        FUZZ_REQUIRE(image.width <= fit.width || image.height <= fit.height);
    else if (fit.width > 0)
        FUZZ_REQUIRE(image.width <= fit.width);
    else if (fit.height > 0)
        FUZZ_REQUIRE(image.height <= fit.height);
    return 0;
}
