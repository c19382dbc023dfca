// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/gfx/RenderTargets.h"
#include "platform/gfx/Texture2D.h"
#include "platform/gfx/TextureAccess.h"

#include <gtest/gtest.h>

namespace lumora::gfx {
namespace {

// Each pixel's red is its x and green its y, so a copy shows where each pixel came from.
Image coordinates(int width, int height)
{
    Image image = Image::filled(width, height, 0, 0, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The cast to a byte keeps the coordinate exact only below 256. The largest image
            // built here is 8x4, so no two columns or rows share a value.
            image.pixel(x, y)[0] = static_cast<std::uint8_t>(x);
            image.pixel(x, y)[1] = static_cast<std::uint8_t>(y);
        }
    return image;
}

// Both images hold the same pixels and differ only in the readable flag, so the refusal comes from
// the flag and not from the size or content. Reading and PNG encoding must agree on it.
TEST(TextureAccess, ATextureThatIsNotReadableRefusesWithAMessage)
{
    auto hidden = make_texture(coordinates(4, 2), false, "Images/Secret");
    auto open = make_texture(coordinates(4, 2), true);
    auto refused = read_texture(*hidden);
    // An ASSERT, because the next check takes error() from the result, which needs a failed read.
    ASSERT_FALSE(refused);
    EXPECT_EQ(describe(refused.error(), *hidden),
              "texture 'Images/Secret' (4x2): not readable: draw it into a render target and read the pixels back from "
              "there");
    EXPECT_FALSE(encode_texture_png(*hidden));
    ASSERT_TRUE(read_texture(*open));
    EXPECT_TRUE(encode_texture_png(*open));
}

// Follows one target through get, activate, release and get again. Releasing has to clear the
// active pointer too, or active() would go on naming a target that the next caller may be handed.
TEST(RenderTargets, TemporaryTargetsAreReusedAndReleasingTheActiveOneLeavesTheScreen)
{
    RenderTargets targets;
    RenderTexture* a = targets.get_temporary(4, 4);
    targets.set_active(a);
    EXPECT_EQ(targets.active(), a);
    targets.release_temporary(a);
    EXPECT_EQ(targets.active(), nullptr);
    EXPECT_EQ(targets.in_use(), 0u);

    RenderTexture* again = targets.get_temporary(4, 4);
    EXPECT_EQ(again, a);                   // the spare one, of the same kind
    EXPECT_EQ(again->colour().rgba[0], 0); // and cleared
    // Differs from the first target in depth and colour handling, and the first is still in use,
    // so handing out the same one would give two users a shared surface.
    RenderTexture* other = targets.get_temporary(4, 4, 24, RenderTextureFormat::ARGB32, RenderTextureReadWrite::sRGB);
    EXPECT_NE(other, again);
    EXPECT_EQ(other->depth_bits(), 24);
    targets.release_temporary(again);
    targets.release_temporary(other);
    // The widths run from 1 to 10 with height 1, so none matches an earlier spare and each release
    // offers one more to keep. The cap has to hold against that.
    for (int i = 0; i < 10; ++i)
        targets.release_temporary(targets.get_temporary(i + 1, 1));
    EXPECT_LE(targets.spare(), RenderTargets::max_spare);
}

TEST(Texture2D, ReadsTheActiveTargetIntoAFullMipChain)
{
    RenderTargets targets;
    // Not readable, so its pixels can only be reached by drawing it into a target, the way the
    // refusal message describes.
    auto source = make_texture(coordinates(8, 4), false);
    RenderTexture* target
        = targets.get_temporary(8, 4, 0, RenderTextureFormat::Default, RenderTextureReadWrite::Linear);
    targets.blit(*source, *target);

    Texture2D copy(8, 4, true, "copy");
    EXPECT_EQ(copy.mip_count(), 4);                            // 8x4, 4x2, 2x1, 1x1
    EXPECT_FALSE(copy.read_pixels(targets, 0, 0, 8, 4, 0, 0)); // the screen is active: nothing to read
    targets.set_active(target);
    // Columns 4 to 11 are asked for, but the target ends at column 7. The whole read is refused
    // rather than clipped.
    EXPECT_FALSE(copy.read_pixels(targets, 4, 0, 8, 4, 0, 0)); // outside the target
    ASSERT_TRUE(copy.read_pixels(targets, 0, 0, 8, 4, 0, 0));
    EXPECT_EQ(copy.texture(), nullptr); // nothing takes effect before apply()
    copy.apply();
    ASSERT_NE(copy.texture(), nullptr);
    EXPECT_TRUE(copy.texture()->readable());
    // Compared byte for byte, so neither the blit nor the read may flip rows or shift colour
    // values.
    EXPECT_EQ(copy.texture()->pixels()->rgba, coordinates(8, 4).rgba);
    EXPECT_EQ(copy.mip(3).width, 1);
    // Height 4 halves to 2, then 1, and stays at 1 while the width is still shrinking.
    EXPECT_EQ(copy.mip(3).height, 1);
    EXPECT_LE(copy.mip(1).pixel(0, 0)[0], 1); // the average of x 0 and 1, either way rounded
    EXPECT_LE(copy.mip(1).pixel(3, 0)[0], 7);
    // Pixel 3 of the half-size level covers x 6 and 7, whose average is 6.5, so 6 and 7 both pass.
    EXPECT_GE(copy.mip(1).pixel(3, 0)[0], 6);
    targets.release_temporary(target);
}

TEST(RenderTargets, ReadBackCopiesAnyTextureAndLeavesTheActiveTarget)
{
    RenderTargets targets;
    RenderTexture* mine = targets.get_temporary(2, 2);
    targets.set_active(mine);
    auto back = targets.read_back(*make_texture(coordinates(5, 3), false));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->rgba, coordinates(5, 3).rgba);
    // Any target the read-back borrowed must be handed back and the caller's made active again, so
    // the one still in use is the 2x2 target.
    EXPECT_EQ(targets.active(), mine);
    EXPECT_EQ(targets.in_use(), 1u);
}

}
}
