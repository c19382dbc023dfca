// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/gfx/Codec.h"
#include "platform/gfx/ImageOps.h"

#include <turbojpeg.h>

#include <algorithm>
#include <memory>

namespace lumora::gfx {

namespace {

// Decodes and encodes JPEG through TurboJPEG. Decoding reads the header first, checks the limits,
// lets the library shrink the picture as far as the wanted size allows, and leaves the rest to
// resize. Library handles and the compressed buffer sit in unique_ptrs, so early returns release
// them too.
struct HandleCloser {
    void operator()(void* handle) const { tjDestroy(handle); }
};
using TurboHandle = std::unique_ptr<void, HandleCloser>;

// Image's members are public, so the buffer may not match the sides; TurboJPEG is given no buffer
// length and would read past a short one.
bool well_formed(Image const& image)
{
    return !image.empty() && image.rgba.size() == static_cast<std::size_t>(image.width) * image.height * 4;
}

// The smallest scaling factor whose picture still covers `wanted`; the factor 1/1 when none does.
tjscalingfactor cover_factor(int width, int height, Size wanted)
{
    tjscalingfactor best { 1, 1 };
    int count = 0;
    tjscalingfactor const* factors = tjGetScalingFactors(&count);
    for (int i = 0; factors && i < count; ++i) {
        tjscalingfactor const f = factors[i];
        // Factors above 1 would enlarge the picture.
        if (f.num > f.denom)
            continue;
        bool const covers = TJSCALED(width, f) >= wanted.width && TJSCALED(height, f) >= wanted.height;
        // Compares the fractions by cross-multiplying, without division. For 4000 x 3000 and a
        // wanted 1334 x 1000, 3/8 gives 1500 x 1125 and covers, while 1/4 gives 1000 x 750 and
        // does not.
        if (covers && f.num * best.denom < best.num * f.denom)
            best = f;
    }
    return best;
}

}

Result<Image, CodecError> decode_jpeg(std::span<std::uint8_t const> bytes, Fit fit)
{
    if (bytes.empty())
        return CodecError::Empty;
    if (!looks_like_jpeg(bytes))
        return CodecError::NotAPicture;
    TurboHandle handle(tjInitDecompress());
    if (!handle)
        return CodecError::Corrupt;

    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colorspace = 0;
    if (tjDecompressHeader3(handle.get(), bytes.data(), bytes.size(), &width, &height, &subsampling, &colorspace) != 0)
        return CodecError::Corrupt;
    if (width <= 0 || height <= 0)
        return CodecError::Corrupt;
    // Must come before the pixel buffer is allocated, since the header alone decides its size.
    if (!within_picture_limits(width, height))
        return CodecError::TooLarge;

    Size const wanted = fitted_size(width, height, fit);
    tjscalingfactor const factor = cover_factor(width, height, wanted);
    // TurboJPEG derives its scaling from the target size it is given, so these sides must come
    // from the same TJSCALED rounding that it uses.
    int const decoded_width = TJSCALED(width, factor);
    int const decoded_height = TJSCALED(height, factor);
    Image image { decoded_width, decoded_height,
                  std::vector<std::uint8_t>(static_cast<std::size_t>(decoded_width) * decoded_height * 4) };
    // TurboJPEG reports warnings (such as data that ends early) as failures too; such a picture
    // is only partly decoded, so it is refused.
    if (tjDecompress2(handle.get(), bytes.data(), bytes.size(), image.rgba.data(), decoded_width, 0, decoded_height,
                      TJPF_RGBA, 0)
        != 0)
        return CodecError::Corrupt;
    if (decoded_width == wanted.width && decoded_height == wanted.height)
        return image;
    // The decoded picture covers the wanted size, so this step only shrinks.
    return resize(image, wanted.width, wanted.height);
}

Result<std::vector<std::uint8_t>, CodecError> encode_jpeg(Image const& image, int quality)
{
    if (!well_formed(image))
        return CodecError::EncodeFailed;
    TurboHandle handle(tjInitCompress());
    if (!handle)
        return CodecError::EncodeFailed;
    // A null buffer with size 0 makes TurboJPEG allocate the output itself.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    int const result = tjCompress2(handle.get(), image.rgba.data(), image.width, 0, image.height, TJPF_RGBA, &buffer,
                                   &size, TJSAMP_420, std::clamp(quality, 1, 100), 0);
    // Takes ownership before the result is checked, so the buffer is released on failure as well.
    // It has to go back through tjFree, which is why the bytes are copied into a vector for the
    // caller.
    std::unique_ptr<unsigned char, decltype(&tjFree)> owned(buffer, &tjFree);
    if (result != 0 || !buffer)
        return CodecError::EncodeFailed;
    return std::vector<std::uint8_t>(buffer, buffer + size);
}

}
