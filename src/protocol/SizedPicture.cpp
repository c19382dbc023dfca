// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "protocol/SizedPicture.h"

#include "protocol/Keyword.h"

#include <charconv>
#include <vector>

namespace lumora::protocol {

namespace {

// Writes and reads the addresses of pictures cut to a size and of untouched originals, and works
// out which size an original can serve. Parsing first settles whether the address belongs to this
// route, and only then reports a bad size or identifier. Numbers go through one strict decimal
// reader, so an accepted address has a single spelling. The address overloads split the text and
// hand the segments to the segment overloads.
constexpr std::string_view pictures_folder = "WallpaperPhotos";
constexpr std::string_view collection_suffix = "Photos";
constexpr std::string_view fit_folder = "Fit";
constexpr std::string_view original_folder = "Original";
constexpr std::string_view picture_extension = ".jpg";

// A non-negative decimal without sign, spaces or leading zeros, so each value has one spelling
// (one address, one cache entry).
std::optional<std::int64_t> canonical_decimal(std::string_view text, std::size_t max_digits)
{
    // "0" passes but "007" does not. The length limit comes first and keeps the value well inside
    // 64 bits at the 6 and 10 digits the callers allow.
    if (text.empty() || text.size() > max_digits || (text.size() > 1 && text.front() == '0')) {
        return std::nullopt;
    }
    // from_chars would take a leading "-", so every character is checked to be a digit beforehand.
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
    }
    std::int64_t value = 0;
    auto const [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::string collection_address(std::string_view collection)
{
    std::string text = "/";
    text += pictures_folder;
    text += '/';
    text += collection;
    text += collection_suffix;
    text += '/';
    return text;
}

// The collection of "<Collection>Photos", when the word is one.
std::optional<std::string_view> collection_of(std::string_view folder)
{
    if (folder.size() <= collection_suffix.size() || !folder.ends_with(collection_suffix)) {
        return std::nullopt;
    }
    std::string_view const collection = folder.substr(0, folder.size() - collection_suffix.size());
    if (!is_collection_word(collection)) {
        return std::nullopt;
    }
    // This is a view into the caller's segment; the parsers copy it into a string before returning
    // the request.
    return collection;
}

std::optional<std::int32_t> identifier(std::string_view text)
{
    // INT32_MAX, 2147483647, has ten digits, so ten are let through and the comparison refuses the
    // rest, such as 2147483648.
    auto const id = canonical_decimal(text, 10);
    if (!id || *id > INT32_MAX) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(*id);
}

std::vector<std::string> split_address(std::string_view address)
{
    std::vector<std::string> segments;
    // Drops the leading "/" and needs a non-empty address; both callers check for the slash first.
    address.remove_prefix(1);
    while (true) {
        auto const slash = address.find('/');
        // Without a further slash, find gives npos and substr takes the whole rest. A trailing or
        // doubled slash yields an empty segment, which counts towards the length the parsers
        // compare.
        segments.emplace_back(address.substr(0, slash));
        if (slash == std::string_view::npos) {
            break;
        }
        address.remove_prefix(slash + 1);
    }
    return segments;
}

}

std::string SizedPicturePath::address(std::string_view collection, PixelSize size, std::int32_t id)
{
    std::string text = collection_address(collection);
    text += fit_folder;
    text += '/';
    // The size is not checked here: one outside within_bounds gives an address that parse()
    // answers with BadSize.
    text += size_text(size);
    text += '/';
    text += std::to_string(id);
    text += picture_extension;
    return text;
}

Result<SizedPictureRequest, SizedPathError> SizedPicturePath::parse(std::span<std::string const> segments)
{
    // The count is tested first, so the indexing below stays in range.
    if (segments.size() != 5 || segments[0] != pictures_folder || segments[2] != fit_folder) {
        return SizedPathError::NotThisRoute;
    }
    auto const collection = collection_of(segments[1]);
    if (!collection) {
        return SizedPathError::NotThisRoute;
    }
    auto const size = parse_size(segments[3]);
    // parse_size alone accepts any positive sides of up to six digits, since it also reads header
    // values; the limits for asking are applied here.
    if (!size || !within_bounds(*size)) {
        return SizedPathError::BadSize;
    }
    std::string_view name = segments[4];
    if (!name.ends_with(picture_extension)) {
        return SizedPathError::BadIdentifier;
    }
    name.remove_suffix(picture_extension.size());
    auto const id = identifier(name);
    if (!id) {
        return SizedPathError::BadIdentifier;
    }
    return SizedPictureRequest { std::string(*collection), *size, *id };
}

Result<SizedPictureRequest, SizedPathError> SizedPicturePath::parse(std::string_view address)
{
    if (!address.starts_with('/')) {
        return SizedPathError::NotThisRoute;
    }
    auto const segments = split_address(address);
    return parse(std::span<std::string const>(segments));
}

std::string SizedPicturePath::original_address(std::string_view collection, std::int32_t id)
{
    std::string text = collection_address(collection);
    text += original_folder;
    text += '/';
    text += std::to_string(id);
    return text;
}

Result<OriginalRequest, SizedPathError> SizedPicturePath::parse_original(std::span<std::string const> segments)
{
    if (segments.size() != 4 || segments[0] != pictures_folder || segments[2] != original_folder) {
        return SizedPathError::NotThisRoute;
    }
    auto const collection = collection_of(segments[1]);
    if (!collection) {
        return SizedPathError::NotThisRoute;
    }
    // An original's address carries no extension, so the whole last segment must be the number:
    // "7" is read, "7.jpg" is a BadIdentifier.
    auto const id = identifier(segments[3]);
    if (!id) {
        return SizedPathError::BadIdentifier;
    }
    return OriginalRequest { std::string(*collection), *id };
}

Result<OriginalRequest, SizedPathError> SizedPicturePath::parse_original(std::string_view address)
{
    if (!address.starts_with('/')) {
        return SizedPathError::NotThisRoute;
    }
    auto const segments = split_address(address);
    return parse_original(std::span<std::string const>(segments));
}

bool SizedPicturePath::within_bounds(PixelSize size)
{
    auto const side_ok = [](int side) { return side >= sized_picture_min_side && side <= sized_picture_max_side; };
    // The pixel limit binds even when both sides are allowed: 7680x5208 is 39,997,440 and passes,
    // 7680x5209 is 40,005,120 and does not. The product is taken in 64 bits, so it cannot
    // overflow.
    return side_ok(size.width) && side_ok(size.height)
        && std::int64_t(size.width) * size.height <= sized_picture_max_pixels;
}

std::string SizedPicturePath::size_text(PixelSize size)
{
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

std::optional<PixelSize> SizedPicturePath::parse_size(std::string_view text)
{
    auto const x = text.find('x');
    if (x == std::string_view::npos) {
        return std::nullopt;
    }
    // Six digits at most keep both values within int for the casts below. A second "x" falls into
    // the height text and is refused there as a non-digit.
    auto const width = canonical_decimal(text.substr(0, x), 6);
    auto const height = canonical_decimal(text.substr(x + 1), 6);
    if (!width || !height || *width == 0 || *height == 0) {
        return std::nullopt;
    }
    return PixelSize { static_cast<int>(*width), static_cast<int>(*height) };
}

PixelSize SizedPicturePath::served_size(PixelSize original, PixelSize asked)
{
    if (original.width >= asked.width && original.height >= asked.height) {
        return asked;
    }
    // The side of the original that limits the cut is kept whole; the other follows the shape asked.
    std::int64_t const ow = original.width, oh = original.height, aw = asked.width, ah = asked.height;
    // Compares the shapes ow/oh and aw/ah by cross-multiplying, which avoids rounding. An original
    // of 3000x2000 asked for 3840x2160 gives 6,480,000 against 7,680,000, so the width stays whole
    // and the height is 6,480,000 / 3840, rounded down to 1687.
    if (ow * ah <= oh * aw) {
        return PixelSize { original.width, static_cast<int>(std::max<std::int64_t>(1, ow * ah / aw)) };
    }
    // Here the original is wider in shape than the size asked, so its height is the limit:
    // 6000x2000 asked for 3840x2160 gives 7,680,000 / 2160, rounded down to 3555, by 2000.
    return PixelSize { static_cast<int>(std::max<std::int64_t>(1, oh * aw / ah)), original.height };
}

}
