// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "server/seed/SourcePicture.h"

#include "platform/gfx/Codec.h"

#include <turbojpeg.h>

#include <memory>
#include <optional>
#include <string_view>

namespace lumora::server {

namespace {

// Identifies a source picture from its leading bytes and refuses one that is unreadable or too
// large. read_source_header picks a parser by signature: jpeg_header asks libjpeg-turbo,
// png_header reads the fields itself. Either one returns nothing on failure, which becomes
// NotAPicture. A header that parses is then held to the side limit and the pixel limit, and
// describe words the refusal.
std::optional<SourceHeader> jpeg_header(std::span<std::uint8_t const> bytes)
{
    std::unique_ptr<void, int (*)(tjhandle)> handle(tjInitDecompress(), tjDestroy);
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (!handle
        || tjDecompressHeader3(handle.get(), bytes.data(), static_cast<unsigned long>(bytes.size()), &width, &height,
                               &subsampling, &colorspace)
            != 0) {
        return std::nullopt;
    }
    return SourceHeader { OriginalFormat::Jpeg, width, height };
}

// The IHDR chunk comes first in every PNG: its width and height, big-endian, at bytes 16 and 20.
std::optional<SourceHeader> png_header(std::span<std::uint8_t const> bytes)
{
    // Byte 24 is where the height field ends, so this one length check covers every read below.
    if (bytes.size() < 24 || std::string_view(reinterpret_cast<char const*>(bytes.data()) + 12, 4) != "IHDR") {
        return std::nullopt;
    }
    // Each byte is widened before its shift, since a byte of 0x80 or more shifted by 24 would
    // overflow an int. Bytes 00 00 0F 00 give 3840.
    auto const big_endian = [&](std::size_t at) {
        return (std::uint32_t(bytes[at]) << 24) | (std::uint32_t(bytes[at + 1]) << 16)
            | (std::uint32_t(bytes[at + 2]) << 8) | std::uint32_t(bytes[at + 3]);
    };
    std::uint32_t const width = big_endian(16), height = big_endian(20);
    // PNG allows sides from 1 to 2^31 - 1; holding to that also keeps the casts to int lossless.
    if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF) {
        return std::nullopt;
    }
    return SourceHeader { OriginalFormat::Png, static_cast<int>(width), static_cast<int>(height) };
}

}

std::string describe(SourceRefusal const& refusal)
{
    std::string const size = std::to_string(refusal.width) + "x" + std::to_string(refusal.height) + " pixels";
    switch (refusal.kind) {
    case SourceRefusal::Kind::NotAPicture: return "is not a readable JPEG or PNG picture";
    case SourceRefusal::Kind::TooLargeASide:
        return "is " + size + ": more than " + std::to_string(largest_source_side) + " on a side";
    case SourceRefusal::Kind::TooManyPixels: break;
    }
    return "is " + size + ": more than " + std::to_string(largest_source_pixels / 1'000'000) + " megapixels";
}

Result<SourceHeader, SourceRefusal> read_source_header(std::span<std::uint8_t const> bytes)
{
    std::optional<SourceHeader> header;
    if (gfx::looks_like_jpeg(bytes)) {
        header = jpeg_header(bytes);
    } else if (gfx::looks_like_png(bytes)) {
        header = png_header(bytes);
    }
    if (!header) {
        return SourceRefusal { SourceRefusal::Kind::NotAPicture, 0, 0 };
    }
    if (header->width > largest_source_side || header->height > largest_source_side) {
        return SourceRefusal { SourceRefusal::Kind::TooLargeASide, header->width, header->height };
    }
    // Both sides can pass while the area does not: 12000x9000 is 108,000,000 pixels and is refused
    // here.
    if (std::int64_t(header->width) * header->height > largest_source_pixels) {
        return SourceRefusal { SourceRefusal::Kind::TooManyPixels, header->width, header->height };
    }
    return *header;
}

}
