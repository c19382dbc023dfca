// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/gfx/Codec.h"
#include "platform/gfx/ImageOps.h"

#include <png.h>

namespace lumora::gfx {

namespace {

// libpng's simplified API keeps its state in the png_image; freeing it twice is harmless.
struct PngImage {
    png_image image {};
    // libpng checks the version field and refuses a png_image that does not have it set.
    PngImage() { image.version = PNG_IMAGE_VERSION; }
    ~PngImage() { png_image_free(&image); }
    PngImage(PngImage const&) = delete;
    PngImage& operator=(PngImage const&) = delete;
};

}

Result<Image, CodecError> decode_png(std::span<std::uint8_t const> bytes, Fit fit)
{
    if (bytes.empty())
        return CodecError::Empty;
    if (!looks_like_png(bytes))
        return CodecError::NotAPicture;
    PngImage png;
    if (!png_image_begin_read_from_memory(&png.image, bytes.data(), bytes.size()))
        return CodecError::Corrupt;
    if (png.image.width == 0 || png.image.height == 0)
        return CodecError::Corrupt;
    // The sides are compared as unsigned numbers first; the casts to int run only when both are
    // within the limit, so they cannot turn negative.
    if (png.image.width > static_cast<png_uint_32>(max_picture_side)
        || png.image.height > static_cast<png_uint_32>(max_picture_side)
        || !within_picture_limits(static_cast<int>(png.image.width), static_cast<int>(png.image.height)))
        return CodecError::TooLarge;

    // Set after the header is read, since that step fills in the file's own format, and before
    // PNG_IMAGE_SIZE, which depends on it.
    png.image.format = PNG_FORMAT_RGBA;
    int const width = static_cast<int>(png.image.width);
    int const height = static_cast<int>(png.image.height);
    Image image { width, height, std::vector<std::uint8_t>(PNG_IMAGE_SIZE(png.image)) };
    if (!png_image_finish_read(&png.image, nullptr, image.rgba.data(), 0, nullptr))
        return CodecError::Corrupt;
    Size const wanted = fitted_size(width, height, fit);
    if (wanted.width == width && wanted.height == height)
        return image;
    return resize(image, wanted.width, wanted.height);
}

Result<std::vector<std::uint8_t>, CodecError> encode_png(Image const& image, PngEffort effort)
{
    if (image.empty() || image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4)
        return CodecError::EncodeFailed;
    PngImage png;
    png.image.width = static_cast<png_uint_32>(image.width);
    png.image.height = static_cast<png_uint_32>(image.height);
    png.image.format = PNG_FORMAT_RGBA;
    if (effort == PngEffort::Fast)
        png.image.flags |= PNG_IMAGE_FLAG_FAST;

    // One pass into a buffer of the largest size the stream can have: asking libpng for the size
    // first would compress the whole picture twice, in the frame of the tap that saves it.
    std::vector<std::uint8_t> out(PNG_IMAGE_PNG_SIZE_MAX(png.image));
    // Goes in as the capacity of the buffer and comes out as the number of bytes written, to which
    // the vector is then cut.
    png_alloc_size_t size = out.size();
    if (!png_image_write_to_memory(&png.image, out.data(), &size, 0, image.rgba.data(), 0, nullptr) || size == 0)
        return CodecError::EncodeFailed;
    out.resize(size);
    return out;
}

}
