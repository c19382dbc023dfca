// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Result.h"
#include "server/store/OriginalRecord.h"

#include <cstdint>
#include <span>
#include <string>

namespace lumora::server {

// What a source's header says: its kind and its size, read before any pixel is decoded.
struct SourceHeader {
    OriginalFormat format = OriginalFormat::Jpeg;
    int width = 0;
    int height = 0;
};

// Sources larger than this are refused whole: nothing of them is kept.
inline constexpr int largest_source_side = 16384;
inline constexpr std::int64_t largest_source_pixels = 100'000'000;

// Why a source is refused: it is no readable JPEG or PNG, or it is larger than the limits (its size).
struct SourceRefusal {
    enum class Kind { NotAPicture, TooLargeASide, TooManyPixels };
    Kind kind = Kind::NotAPicture;
    int width = 0;
    int height = 0;
};
// As a sentence part after the file's name: "is 20000x3000 pixels: more than 16384 on a side".
std::string describe(SourceRefusal const& refusal);

// The header of a JPEG or PNG source within the limits; otherwise why not.
Result<SourceHeader, SourceRefusal> read_source_header(std::span<std::uint8_t const> bytes);

}
