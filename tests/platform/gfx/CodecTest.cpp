// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/gfx/Codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace lumora::gfx {
namespace {

// A smooth picture with every alpha level, so both codecs meet more than flat colour.
Image gradient(int width, int height)
{
    Image image = Image::filled(width, height, 0, 0, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = image.pixel(x, y);
            // Dividing by width - 1 makes the last column exactly 255: at width 37, x = 18 gives
            // 127 and x = 36 gives 255. Both sides must be at least 2, or this divides by zero.
            p[0] = static_cast<std::uint8_t>(x * 255 / (width - 1));
            p[1] = static_cast<std::uint8_t>(y * 255 / (height - 1));
            p[2] = static_cast<std::uint8_t>((x + y) * 255 / (width + height - 2));
            // Alpha steps by 7 per column and 13 per row and wraps at 256, so it jumps where the
            // colours run smoothly: x = 36, y = 1 gives 265, stored as 9.
            p[3] = static_cast<std::uint8_t>((x * 7 + y * 13) % 256);
        }
    }
    return image;
}

// A failed encode is recorded and an empty vector returned, so the caller carries on with no
// bytes. ASSERT cannot be used here, because it returns without a value.
std::vector<std::uint8_t> encoded_png(Image const& image)
{
    auto bytes = encode_png(image);
    EXPECT_TRUE(bytes.ok());
    return bytes.ok() ? *bytes : std::vector<std::uint8_t> {};
}

std::vector<std::uint8_t> encoded_jpeg(Image const& image)
{
    auto bytes = encode_jpeg(image);
    EXPECT_TRUE(bytes.ok());
    return bytes.ok() ? *bytes : std::vector<std::uint8_t> {};
}

// The CRC that PNG chunks carry, computed bit by bit: the register starts as all ones, takes each
// byte in at its low end and is inverted on return.
std::uint32_t crc32(std::uint8_t const* data, std::size_t size)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // The mask 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is mixed in only for a set bit, without a branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Overwrites four bytes with the highest byte first, as PNG stores its numbers. Nothing is
// appended, so the vector must already reach at least at + 4 bytes.
void put_be32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

// A real PNG whose header claims another size (the header checksum made to match).
std::vector<std::uint8_t> png_claiming(std::uint32_t width, std::uint32_t height)
{
    auto bytes = encoded_png(Image::filled(2, 2, 1, 2, 3));
    // Signature (8), IHDR length (4), "IHDR" (4), width, height, ..., CRC over type and data.
    put_be32(bytes, 16, width);
    put_be32(bytes, 20, height);
    // The type (4 bytes) and the header data (13) start at offset 12, which makes 17 bytes to sum
    // and puts the checksum at 29. It has to be computed after both sizes are written, or the
    // header would count as damaged instead of too large.
    put_be32(bytes, 29, crc32(bytes.data() + 12, 17));
    return bytes;
}

// A real JPEG whose frame header claims another size.
std::vector<std::uint8_t> jpeg_claiming(int width, int height)
{
    auto bytes = encoded_jpeg(Image::filled(16, 16, 9, 9, 9));
    // The search starts after the two-byte start marker, and the bound on i + 8 keeps the four
    // writes below inside the data.
    for (std::size_t i = 2; i + 8 < bytes.size(); ++i) {
        // FF C0 opens a baseline frame header. Two length bytes and one precision byte follow, so
        // the height sits at i + 5 and the width after it at i + 7, both high byte first.
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {
            bytes[i + 5] = static_cast<std::uint8_t>(height >> 8);
            bytes[i + 6] = static_cast<std::uint8_t>(height);
            bytes[i + 7] = static_cast<std::uint8_t>(width >> 8);
            bytes[i + 8] = static_cast<std::uint8_t>(width);
            return bytes;
        }
    }
    ADD_FAILURE() << "no baseline frame header";
    return bytes;
}

TEST(Codec, PngRoundTripIsExact)
{
    Image const original = gradient(37, 23);
    auto decoded = decode_image(encoded_png(original));
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded->width, 37);
    EXPECT_EQ(decoded->height, 23);
    // Colour must survive even where alpha is 0: the pixel at x = 31, y = 3 has alpha (217 + 39) %
    // 256 = 0 but red 219.
    EXPECT_EQ(decoded->rgba, original.rgba);
}

TEST(Codec, JpegRoundTripIsClose)
{
    Image original = gradient(64, 48);
    auto decoded = decode_image(encoded_jpeg(original));
    ASSERT_TRUE(decoded.ok());
    // The loop below walks both buffers by the original's length, so the sizes must match before
    // it starts.
    ASSERT_EQ(decoded->width, 64);
    ASSERT_EQ(decoded->height, 48);
    long total_error = 0;
    for (std::size_t i = 0; i < original.rgba.size(); i += 4) {
        for (int c = 0; c < 3; ++c)
            total_error += std::abs(int(decoded->rgba[i + c]) - int(original.rgba[i + c]));
        EXPECT_EQ(decoded->rgba[i + 3], 255) << "a JPEG decodes opaque";
    }
    // The mean is taken over the three colour channels only, since alpha is not kept by JPEG. With
    // 9216 samples, the limit of 3.0 allows a total error just under 27648.
    double const mean_error = double(total_error) / (64 * 48 * 3);
    EXPECT_LT(mean_error, 3.0);
}

TEST(Codec, RefusesWhatIsNotAWholePicture)
{
    auto const png = encoded_png(gradient(20, 20));
    auto const jpeg = encoded_jpeg(gradient(20, 20));
    std::string const html = "<html>404</html>";
    std::vector<std::uint8_t> const text(html.begin(), html.end());
    // Data that begins like a PNG or JPEG but breaks off is Corrupt, not NotAPicture. The
    // oversized rows carry the pixel data of a tiny picture, so they expect the claimed size to be
    // refused ahead of any complaint about the data. Those for the pixel limit keep each side well
    // under 20000: 10001 x 10001 is 100020001 pixels.
    struct Case {
        char const* name;
        std::vector<std::uint8_t> bytes;
        CodecError error;
    } const cases[] = {
        { "no bytes", {}, CodecError::Empty },
        { "a web page", text, CodecError::NotAPicture },
        { "PNG cut in half", { png.begin(), png.begin() + long(png.size() / 2) }, CodecError::Corrupt },
        { "PNG signature only", { png.begin(), png.begin() + 8 }, CodecError::Corrupt },
        { "JPEG cut in half", { jpeg.begin(), jpeg.begin() + long(jpeg.size() / 2) }, CodecError::Corrupt },
        { "JPEG start marker only", { jpeg.begin(), jpeg.begin() + 4 }, CodecError::Corrupt },
        { "PNG wider than the side limit", png_claiming(20000, 10), CodecError::TooLarge },
        { "PNG over the pixel limit", png_claiming(12000, 9000), CodecError::TooLarge },
        { "JPEG taller than the side limit", jpeg_claiming(16, 30000), CodecError::TooLarge },
        { "JPEG over the pixel limit", jpeg_claiming(10001, 10001), CodecError::TooLarge },
    };
    for (auto const& c : cases) {
        auto result = decode_image(c.bytes);
        ASSERT_FALSE(result.ok()) << c.name;
        EXPECT_EQ(result.error(), c.error) << c.name;
    }
}

// The decoders are called directly here, not through decode_image, so each has to tell the other's
// format from its own.
TEST(Codec, DecodersCheckTheirOwnSignature)
{
    auto const png = encoded_png(gradient(4, 4));
    auto const jpeg = encoded_jpeg(gradient(4, 4));
    EXPECT_EQ(decode_jpeg(png).error(), CodecError::NotAPicture);
    EXPECT_EQ(decode_png(jpeg).error(), CodecError::NotAPicture);
    EXPECT_TRUE(decode_png(png).ok());
    EXPECT_TRUE(decode_jpeg(jpeg).ok());
}

TEST(Codec, EncodersRefuseMalformedImages)
{
    // A 4x4 picture needs 4 * 4 * 4 = 64 bytes of rgba and this one has 10. The encoders must
    // report that as an error, as they must for an image with no pixels.
    Image broken { 4, 4, std::vector<std::uint8_t>(10) };
    EXPECT_EQ(encode_png(broken).error(), CodecError::EncodeFailed);
    EXPECT_EQ(encode_jpeg(broken).error(), CodecError::EncodeFailed);
    EXPECT_EQ(encode_png(Image {}).error(), CodecError::EncodeFailed);
}

}
}

namespace lumora::gfx {
namespace {

// A picture with a box is decoded just large enough to cover it, shape kept, never enlarged; a
// JPEG gets there through the decoder's own scaling, a PNG by a resize after decoding.
TEST(Codec, DecodesNoLargerThanTheBoxNeeds)
{
    Image const wide = Image::filled(4000, 1000, 90, 160, 220);
    auto const jpeg = encode_jpeg(wide, 80).value();
    auto const png = encode_png(Image::filled(300, 100, 10, 20, 30)).value();
    auto const odd = encode_jpeg(Image::filled(35, 20, 1, 2, 3), 80).value();
    // The rows point at the encoded vectors above instead of copying them. The larger of the two
    // side ratios sets the scale: 4000x1000 in 100x100 has 0.025 and 0.1, so 0.1 gives 400x100.
    // For 35x20 in 29x4 the width governs, and 20 * 29 / 35 = 16.57 becomes 17. Rounding the
    // inexact width up would give 30 instead of 29.
    struct Case {
        std::vector<std::uint8_t> const* bytes;
        Fit fit;
        int width;
        int height;
    } const cases[] = {
        { &jpeg, { 100, 100 }, 400, 100 }, // covers the box: the short side meets it
        { &jpeg, { 200, 0 }, 200, 50 },    // only the width bounded
        { &jpeg, {}, 4000, 1000 },         // no box: full size
        { &png, { 30, 30 }, 90, 30 },
        { &png, { 600, 600 }, 300, 100 }, // a box larger than the picture: its own size
        { &odd, { 29, 4 }, 29, 17 },      // 29/35 * 35 is 29.000000000000004 in doubles
    };
    for (auto const& c : cases) {
        auto image = decode_image(*c.bytes, c.fit);
        ASSERT_TRUE(image.ok());
        EXPECT_EQ(image->width, c.width) << c.fit.width << "x" << c.fit.height;
        EXPECT_EQ(image->height, c.height) << c.fit.width << "x" << c.fit.height;
        EXPECT_EQ(image->rgba.size(), static_cast<std::size_t>(c.width) * c.height * 4);
    }
    // The sample is taken from the middle of the 400x100 result. Index 2 is blue, filled with 220,
    // and the tolerance of 12 leaves room for JPEG loss.
    auto small = decode_image(jpeg, { 100, 100 });
    EXPECT_NEAR(small->pixel(200, 50)[2], 220, 12) << "the colour survives the scaling";
}

// Every small picture in every small box: the fitted size covers the box with the shape kept, the
// side that governs meets its box exactly, and nothing is enlarged.
TEST(Codec, FittedSizeMeetsTheBoxExactly)
{
    // Box sides start at 0, which stands for an unbounded side, while picture sides start at 1.
    // That makes about 5.5 million combinations, and ASSERT stops at the first bad one instead of
    // reporting each.
    for (int width = 1; width <= 48; ++width)
        for (int height = 1; height <= 48; ++height)
            for (int box_width = 0; box_width <= 48; ++box_width)
                for (int box_height = 0; box_height <= 48; ++box_height) {
                    Size const size = fitted_size(width, height, { box_width, box_height });
                    ASSERT_TRUE(size.width >= 1 && size.width <= width && size.height >= 1 && size.height <= height);
                    // An unbounded side cannot count as fitting, so a shrunken picture has to be
                    // justified by a side that really has a bound.
                    bool const width_fits = box_width > 0 && size.width <= box_width;
                    bool const height_fits = box_height > 0 && size.height <= box_height;
                    bool const kept = size.width == width && size.height == height;
                    ASSERT_TRUE(kept || width_fits || height_fits)
                        << width << "x" << height << " in " << box_width << "x" << box_height << " gives " << size.width
                        << "x" << size.height;
                    // This is the other half of the exact fit: the side that governs is at most
                    // its box by the check above and at least its box here, so the two are equal.
                    // A picture left at its own size is exempt, as it may be smaller than the box.
                    if (box_width > 0 && !kept) {
                        ASSERT_GE(size.width, std::min(box_width, width));
                    }
                    if (box_height > 0 && !kept) {
                        ASSERT_GE(size.height, std::min(box_height, height));
                    }
                }
}

}
}
