// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Result.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace lumora::protocol {

// A size in pixels, width by height; written "3840x2160" in addresses and headers.
struct PixelSize {
    int width = 0;
    int height = 0;
    friend bool operator==(PixelSize, PixelSize) = default;
};

// The bounds of a size that may be asked for: each side 64 to 7,680, at most 40 megapixels.
inline constexpr int sized_picture_min_side = 64;
inline constexpr int sized_picture_max_side = 7680;
inline constexpr std::int64_t sized_picture_max_pixels = 40'000'000;

// Headers of a sized picture's answer: the size served (smaller than asked when the original
// holds fewer pixels) and the size of the original it was cut from, both "WxH".
inline constexpr std::string_view served_size_header = "X-Lumora-Served-Size";
inline constexpr std::string_view original_size_header = "X-Lumora-Original-Size";

// What a sized-picture address asks for.
struct SizedPictureRequest {
    std::string collection;
    PixelSize size;
    std::int32_t id = 0;
    friend bool operator==(SizedPictureRequest const&, SizedPictureRequest const&) = default;
};

// What an original's address asks for.
struct OriginalRequest {
    std::string collection;
    std::int32_t id = 0;
    friend bool operator==(OriginalRequest const&, OriginalRequest const&) = default;
};

enum class SizedPathError {
    NotThisRoute,  // some other address: left to the other routes
    BadSize,       // "Fit/<size>" that is not "WxH" in canonical decimal, or out of bounds
    BadIdentifier, // "<id>.jpg" that is not a non-negative int32 in canonical decimal
};

// The picture of an identifier at a size: its original cut around the centre to the shape W:H and
// scaled down to W x H, never up. "/WallpaperPhotos/LumoraPhotos/Fit/3840x2160/7.jpg".
// Collections are letters and digits only, so nothing in the address needs percent-encoding.
class SizedPicturePath {
public:
    static std::string address(std::string_view collection, PixelSize size, std::int32_t id);

    // The address's segments, each already percent-decoded ("WallpaperPhotos", "LumoraPhotos",
    // "Fit", "3840x2160", "7.jpg").
    static Result<SizedPictureRequest, SizedPathError> parse(std::span<std::string const> segments);
    // A whole address as address() writes it (a leading "/", no query).
    static Result<SizedPictureRequest, SizedPathError> parse(std::string_view address);

    // The original itself, byte for byte as it was imported (JPEG or PNG: the answer's
    // Content-Type says which), with the original-size header: "/WallpaperPhotos/LumoraPhotos/Original/7".
    static std::string original_address(std::string_view collection, std::int32_t id);
    static Result<OriginalRequest, SizedPathError> parse_original(std::span<std::string const> segments);
    static Result<OriginalRequest, SizedPathError> parse_original(std::string_view address);

    static bool within_bounds(PixelSize size);

    // "3840x2160"; and back, for header values (canonical decimal, both sides positive).
    static std::string size_text(PixelSize size);
    static std::optional<PixelSize> parse_size(std::string_view text);

    // The size answered for `asked` from an original of `original`: `asked` when the original
    // holds it, else the largest cut of the shape asked that the original holds (its width or its
    // height whole, the other side rounded down, at least 1).
    static PixelSize served_size(PixelSize original, PixelSize asked);
};

}
