// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/gfx/ImageOps.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

namespace lumora::gfx {
namespace {

using Rgba = std::array<int, 4>;

// Widens the four bytes to int so that a pixel compares directly with an Rgba literal. The
// position must lie inside the image.
Rgba at(Image const& image, int x, int y)
{
    std::uint8_t const* p = image.pixel(x, y);
    return { p[0], p[1], p[2], p[3] };
}

void set(Image& image, int x, int y, Rgba colour)
{
    std::uint8_t* p = image.pixel(x, y);
    for (int c = 0; c < 4; ++c)
        p[c] = static_cast<std::uint8_t>(colour[c]);
}

// Each pixel's red is its x and green its y, so a crop shows where it came from.
Image coordinates(int width, int height)
{
    // Positions are stored in bytes, so a side longer than 256 would wrap and make two places look
    // alike.
    Image image = Image::filled(width, height, 0, 0, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            set(image, x, y, { x, y, 0, 255 });
    return image;
}

TEST(Resize, DownscaleAveragesTheCoveredArea)
{
    // 2x2 blocks of four colours shrink to one pixel per block.
    Image blocks = Image::filled(4, 4, 0, 0, 0);
    Rgba const colours[4] = { { 255, 0, 0, 255 }, { 0, 255, 0, 255 }, { 0, 0, 255, 255 }, { 255, 255, 255, 255 } };
    // The index picks the 2x2 block a pixel belongs to: x = 3, y = 1 gives 0 * 2 + 1, the second
    // colour.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            set(blocks, x, y, colours[(y / 2) * 2 + x / 2]);
    Image const small = resize(blocks, 2, 2);
    ASSERT_EQ(small.width, 2);
    ASSERT_EQ(small.height, 2);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(at(small, i % 2, i / 2), colours[i]) << i;

    // Three pixels into two: the middle one is shared half and half.
    Image row = Image::filled(3, 1, 0, 0, 0);
    set(row, 1, 0, { 90, 90, 90, 255 });
    set(row, 2, 0, { 255, 255, 255, 255 });
    // Each new pixel covers 1.5 old ones: (0 + 90 / 2) / 1.5 = 30 on the left and (90 / 2 + 255) /
    // 1.5 = 200 on the right.
    Image const two = resize(row, 2, 1);
    EXPECT_EQ(at(two, 0, 0), (Rgba { 30, 30, 30, 255 }));
    EXPECT_EQ(at(two, 1, 0), (Rgba { 200, 200, 200, 255 }));
}

TEST(Resize, TransparentPixelsLendNoColour)
{
    Image pair = Image::filled(2, 1, 255, 0, 0);
    set(pair, 1, 0, { 0, 255, 0, 0 });
    // Colour is weighted by alpha, so the fully transparent green adds nothing and red stays 255,
    // where a plain average would blend the two. Alpha itself is averaged: 255 / 2 = 127.5,
    // rounded to 128.
    EXPECT_EQ(at(resize(pair, 1, 1), 0, 0), (Rgba { 255, 0, 0, 128 }));
}

TEST(Resize, UpscaleIsBilinear)
{
    Image pair = Image::filled(2, 1, 0, 0, 0);
    set(pair, 1, 0, { 255, 255, 255, 255 });
    Image const wide = resize(pair, 4, 2);
    ASSERT_EQ(wide.width, 4);
    ASSERT_EQ(wide.height, 2);
    // The centres of the four new pixels fall at -0.25, 0.25, 0.75 and 1.25 in the source. The
    // outer two are held to the edge pixels, and the inner ones give 63.75 and 191.25 before
    // rounding.
    int const expected[4] = { 0, 64, 191, 255 };
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(at(wide, x, y)[0], expected[x]) << x << "," << y;
}

TEST(Resize, DegenerateSizesGiveEmptyImages)
{
    EXPECT_TRUE(resize(coordinates(4, 4), 0, 3).empty());
    EXPECT_TRUE(resize(coordinates(4, 4), 3, -1).empty());
    EXPECT_TRUE(resize(Image {}, 3, 3).empty());
    Image const mixed = resize(coordinates(8, 2), 2, 6); // one axis shrinks, the other grows
    EXPECT_EQ(mixed.width, 2);
    EXPECT_EQ(mixed.height, 6);
}

TEST(Crop, ClampsTheRectangleToThePicture)
{
    // A negative origin costs width instead of shifting the rectangle: x = -1 with width 3 covers
    // columns 0 and 1. In the row near the int maximum, x + width does not fit in an int, and the
    // result must still be empty. The expected origin is not looked at for empty results.
    struct Case {
        int x, y, width, height;
        int expected_x, expected_y, expected_width, expected_height;
    } const cases[] = {
        { 1, 1, 2, 2, 1, 1, 2, 2 },
        { -1, 2, 3, 10, 0, 2, 2, 2 },
        { 3, 3, 100, 100, 3, 3, 1, 1 },
        { -5, -5, 100, 100, 0, 0, 4, 4 },
        { std::numeric_limits<int>::max() - 1, 0, std::numeric_limits<int>::max(), 4, 0, 0, 0, 0 },
        { 4, 0, 1, 1, 0, 0, 0, 0 },
        { 1, 1, 0, 2, 0, 0, 0, 0 },
    };
    Image const source = coordinates(4, 4);
    for (auto const& c : cases) {
        Image const part = crop(source, c.x, c.y, c.width, c.height);
        ASSERT_EQ(part.width, c.expected_width) << c.x << "," << c.y;
        ASSERT_EQ(part.height, c.expected_height) << c.x << "," << c.y;
        // An empty result has no pixels to read. Otherwise the two opposite corners show both the
        // origin and the extent.
        if (!part.empty()) {
            EXPECT_EQ(at(part, 0, 0), (Rgba { c.expected_x, c.expected_y, 0, 255 }));
            EXPECT_EQ(at(part, part.width - 1, part.height - 1),
                      (Rgba { c.expected_x + part.width - 1, c.expected_y + part.height - 1, 0, 255 }));
        }
    }
}

TEST(Crop, ToAspectKeepsTheCentre)
{
    // Height 10 at aspect 2 keeps 20 columns, and the 20 left over are split evenly, so the crop
    // starts at x = 10.
    Image const wide = crop_to_aspect(coordinates(40, 10), 2.0);
    EXPECT_EQ(wide.width, 20);
    EXPECT_EQ(wide.height, 10);
    EXPECT_EQ(at(wide, 0, 0), (Rgba { 10, 0, 0, 255 }));

    Image const tall = crop_to_aspect(coordinates(10, 40), 0.5);
    EXPECT_EQ(tall.width, 10);
    EXPECT_EQ(tall.height, 20);
    EXPECT_EQ(at(tall, 0, 0), (Rgba { 0, 10, 0, 255 }));

    Image const source = coordinates(10, 40);
    // An aspect that is zero, negative, not a number or infinite gives no usable size, so the
    // picture keeps its full size.
    for (double bad : { 0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity() }) {
        Image const same = crop_to_aspect(source, bad);
        EXPECT_EQ(same.width, 10);
        EXPECT_EQ(same.height, 40);
    }
}

}
}
