// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Result.h"
#include "platform/gfx/Image.h"

#include <cstdint>
#include <span>
#include <vector>

namespace lumora::gfx {

enum class CodecError { Empty, NotAPicture, Corrupt, TooLarge, EncodeFailed };

char const* to_string(CodecError error);

// Pictures larger than this are refused from their header, before any pixel memory is taken.
inline constexpr int max_picture_side = 16384;
inline constexpr std::int64_t max_picture_pixels = 100'000'000;
// The most a picture file read from the disk may have before decoding.
inline constexpr std::uint64_t max_picture_file_bytes = std::uint64_t { 256 } << 20;

bool within_picture_limits(int width, int height);

// The box a picture is shown in, in pixels; 0 on a side leaves that side free, {0, 0} keeps the
// picture's own size. A picture is decoded no larger than it takes to cover the box (the view may
// crop it to fill), and never larger than it is.
struct Fit {
    int width = 0;
    int height = 0;

    bool bounded() const { return width > 0 || height > 0; }
};

struct Size {
    int width = 0;
    int height = 0;
};

// The size a width x height picture is shown at in the box: scaled down with its shape kept until
// one side meets the box, at least 1 x 1.
Size fitted_size(int width, int height, Fit fit);

// Decoding and encoding keep no state between calls, so they may run on any thread at once.
// A picture whose data is damaged or cut short is refused (Corrupt) rather than shown half grey.

// JPEG or PNG, told apart by their signatures.
// With a Fit, a JPEG is decoded at the smallest of TurboJPEG's scaling factors that still covers
// the box, so its full-size pixels never exist in memory; then either kind is resized to the box.
Result<Image, CodecError> decode_image(std::span<std::uint8_t const> bytes, Fit fit = {});
Result<Image, CodecError> decode_jpeg(std::span<std::uint8_t const> bytes, Fit fit = {});
Result<Image, CodecError> decode_png(std::span<std::uint8_t const> bytes, Fit fit = {});

// Fast: libpng's speed-first mode (a larger file, made in a fraction of the time), for big
// pictures written in the frame of a tap that a program reads back (the wallpaper files).
enum class PngEffort { Small, Fast };
Result<std::vector<std::uint8_t>, CodecError> encode_png(Image const& image, PngEffort effort = PngEffort::Small);
// JPEG has no alpha: it is dropped. `quality` is clamped to 1..100.
Result<std::vector<std::uint8_t>, CodecError> encode_jpeg(Image const& image, int quality = 92);

// Signature checks, for callers that route bytes by kind.
bool looks_like_jpeg(std::span<std::uint8_t const> bytes);
bool looks_like_png(std::span<std::uint8_t const> bytes);

}
