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

bool within_picture_limits(int width, int height);

// Decoding and encoding keep no state between calls, so they may run on any thread at once.
// A picture whose data is damaged or cut short is refused (Corrupt) rather than shown half grey.

// JPEG or PNG, told apart by their signatures.
Result<Image, CodecError> decode_image(std::span<std::uint8_t const> bytes);
Result<Image, CodecError> decode_jpeg(std::span<std::uint8_t const> bytes);
Result<Image, CodecError> decode_png(std::span<std::uint8_t const> bytes);

Result<std::vector<std::uint8_t>, CodecError> encode_png(Image const& image);
// JPEG has no alpha: it is dropped. `quality` is clamped to 1..100.
Result<std::vector<std::uint8_t>, CodecError> encode_jpeg(Image const& image, int quality = 92);

// Signature checks, for callers that route bytes by kind.
bool looks_like_jpeg(std::span<std::uint8_t const> bytes);
bool looks_like_png(std::span<std::uint8_t const> bytes);

}
