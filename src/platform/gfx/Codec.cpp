// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/gfx/Codec.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace lumora::gfx {

// Holds what the picture decoders share: the size limits, the fitted size and the signature
// checks. decode_image picks the decoder from the leading bytes alone and passes the box on; the
// decoder then reads the header, applies the limits and scales to fitted_size.
char const* to_string(CodecError error)
{
    switch (error) {
    case CodecError::Empty: return "empty";
    case CodecError::NotAPicture: return "not a picture";
    case CodecError::Corrupt: return "corrupt picture data";
    case CodecError::TooLarge: return "picture too large";
    case CodecError::EncodeFailed: return "encoding failed";
    }
    return "unknown";
}

bool within_picture_limits(int width, int height)
{
    // Both limits matter: 16384 x 16384 passes the side test but has over 268 million pixels. Zero
    // and negative sides pass, so callers reject those themselves.
    return width <= max_picture_side && height <= max_picture_side
        && static_cast<std::int64_t>(width) * height <= max_picture_pixels;
}

// Example: 4000 x 3000 in a 1000 x 1000 box. Height needs the larger scale, 1000 / 3000, so the
// result is 1334 x 1000, which covers the box.
Size fitted_size(int width, int height, Fit fit)
{
    if (!fit.bounded() || width <= 0 || height <= 0)
        return { width, height };
    // The side whose box needs the larger scale governs; the scale box / governing stays a fraction
    // of integers, so the governing side meets its box exactly (in doubles 29.0 / 35 * 35 is
    // 29.000000000000004, which rounded up is one pixel over).
    bool const width_governs = fit.height <= 0
        || (fit.width > 0
            && static_cast<std::int64_t>(fit.width) * height >= static_cast<std::int64_t>(fit.height) * width);
    std::int64_t const box = width_governs ? fit.width : fit.height;
    std::int64_t const governing = width_governs ? width : height;
    // A box as large as the governing side or larger would mean enlarging, so the picture keeps
    // its size.
    if (box >= governing)
        return { width, height };
    auto const side = [&](int length) {
        // Adding governing - 1 rounds the division up, so the other side never falls short of its
        // box.
        std::int64_t const scaled = (static_cast<std::int64_t>(length) * box + governing - 1) / governing;
        return static_cast<int>(std::clamp<std::int64_t>(scaled, 1, length));
    };
    return { side(width), side(height) };
}

bool looks_like_jpeg(std::span<std::uint8_t const> bytes)
{
    return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

bool looks_like_png(std::span<std::uint8_t const> bytes)
{
    static constexpr std::array<std::uint8_t, 8> signature { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    // The size test must come first, as std::equal reads eight bytes from the input without
    // knowing its end.
    return bytes.size() >= signature.size() && std::equal(signature.begin(), signature.end(), bytes.begin());
}

Result<Image, CodecError> decode_image(std::span<std::uint8_t const> bytes, Fit fit)
{
    if (bytes.empty())
        return CodecError::Empty;
    if (looks_like_jpeg(bytes))
        return decode_jpeg(bytes, fit);
    if (looks_like_png(bytes))
        return decode_png(bytes, fit);
    return CodecError::NotAPicture;
}

}
