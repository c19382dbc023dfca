// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string_view>

namespace lumora::server {

// How an original is kept: a JPEG source byte for byte, a PNG source as PNG.
enum class OriginalFormat { Jpeg, Png };

constexpr std::string_view format_word(OriginalFormat format) { return format == OriginalFormat::Png ? "png" : "jpeg"; }
constexpr OriginalFormat format_of(std::string_view word)
{
    return word == "png" ? OriginalFormat::Png : OriginalFormat::Jpeg;
}

// The original an identifier of a collection was imported from, and its size in pixels, so
// that a picture at any size can be answered (and refused or cut) without reading the file.
// A collection made before originals were kept has none; its sets work as they did.
struct OriginalRecord {
    std::int32_t id = 0;
    int width = 0;
    int height = 0;
    OriginalFormat format = OriginalFormat::Jpeg;

    bool operator==(OriginalRecord const&) const = default;
};

}
