// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// Saving the open picture as JPEG, the crop view and the readable copy it is set through.
#include "ActionApp.h"

#include "platform/gfx/ImageOps.h"
#include "platform/gfx/RenderTargets.h"

using namespace lumora;
using namespace lumora::testing;
using services::PermissionAnswer;

// The permission answer only shows in the log: the save made under Denied reaches the gallery just
// as the one under Granted does, and each leaves its own "İzin durumu" line.
TEST(GalleryActions, SavingTwiceGivesTwoJpegNamesAndAsksNoPermission)
{
    ActionApp a;
    a.open_picture();
    a.gallery.answer = PermissionAnswer::Denied;
    a.host().tap("SaveButton");
    // The first save has to end before the answer changes, so that each log line belongs to one
    // answer.
    a.finish_actions();
    a.gallery.answer = PermissionAnswer::Granted;
    a.host().tap("SaveButton");
    a.finish_actions();
    ASSERT_EQ(a.gallery.saves.size(), 2u);
    for (auto const& save : a.gallery.saves) {
        EXPECT_EQ(save.album, "Lumora");
        EXPECT_TRUE(save.file_name.ends_with(".jpg"));
        EXPECT_NE(save.file_name[0], '0');
        // Compares the handle, not the pixels: the gallery is given the very texture the viewer
        // shows, not a copy.
        EXPECT_EQ(save.texture, a.shown());
    }
    EXPECT_NE(a.gallery.saves[0].file_name, a.gallery.saves[1].file_name);
    EXPECT_EQ(a.action_lines(), (std::vector<std::string> { "İzin durumu: Denied", "İzin durumu: Granted" }));
    EXPECT_TRUE(a.desktop().permissions.requested().empty());
    EXPECT_TRUE(a.wallpaper.calls.empty());
}

TEST(GalleryActions, ASaveBeforeTheFullSizePictureSavesTheThumbnail)
{
    ActionApp a(3, false);
    a.open_picture(false);
    // Held from before the tap, so the save is compared with what was on screen at that moment.
    gfx::TextureRef thumbnail = a.shown();
    a.host().tap("SaveButton");
    a.finish_actions();
    ASSERT_EQ(a.gallery.saves.size(), 1u);
    EXPECT_EQ(a.gallery.saves[0].texture, thumbnail);
    // With the loading picture in the viewer there is nothing worth saving. No finish_actions
    // follows the tap, so the refusal must come within the tap itself: the count stays at one and
    // the second notice is already there.
    a.manager().SelecetZoomImage->texture = a.manager().YukleniyorResmi();
    a.host().tap("SaveButton");
    EXPECT_EQ(a.gallery.saves.size(), 1u);
    EXPECT_EQ(a.notices(),
              (std::vector<std::string> { "Saved to your pictures",
                                          "Could not save the picture: the picture has not arrived yet" }));
}

TEST(GalleryActions, TheCropViewIsTheOpenPictureCutToTheScreenAndIsSetWhole)
{
    ActionApp a;
    a.desktop().display.set_size(1920, 1080);
    a.open_picture();
    // Read before the panel opens, as the reference for the expected cut. renderer_pixels also
    // works on a texture that is not readable, which the crop check below relies on.
    gfx::Image open = a.shown()->renderer_pixels();
    a.host().tap("WallpaperButton");
    gfx::TextureRef crop = a.manager().KripilanResim->texture;
    ASSERT_NE(crop, nullptr);
    EXPECT_FALSE(crop->readable()); // only its copy is ever read
    EXPECT_EQ(crop->renderer_pixels().rgba, gfx::crop_to_aspect(open, 1920.0 / 1080).rgba);
    // The picture is narrower than the screen's shape, so the cut keeps the full width and takes
    // rows away: at 1920:1080, a picture 90 wide keeps about 50 rows.
    EXPECT_EQ(crop->width(), open.width);
    EXPECT_LT(crop->height(), open.height);

    a.host().tap("CropViewButton");
    ASSERT_EQ(a.wallpaper.calls.size(), 1u);
    auto const& call = a.wallpaper.calls[0];
    EXPECT_FALSE(call.chooser);
    EXPECT_EQ(call.target, services::WallpaperTarget::Unspecified);
    EXPECT_TRUE(call.allow_backup);
    EXPECT_FALSE(call.crop);
    // The crop itself is not readable, so the desktop gets a separate readable texture with the
    // same pixels.
    ASSERT_NE(call.texture, crop);
    ASSERT_TRUE(call.texture->readable());
    EXPECT_EQ(call.texture->pixels()->rgba, crop->renderer_pixels().rgba);
    // No permission, no gallery copy, no log line, no spinner; the panel closes, so the notice
    // that reports the set is seen.
    EXPECT_TRUE(a.gallery.saves.empty());
    EXPECT_TRUE(a.action_lines().empty());
    EXPECT_FALSE(a.spinner_shown());
    EXPECT_FALSE(a.manager().wallpaperUI->active());
}

// The panel opened on the thumbnail; the full-size picture arrived before "Set this crop": the
// wallpaper is cut from the full-size picture, not from the thumbnail.
TEST(GalleryActions, TheCropIsCutFromTheBestPictureTheViewerHasWhenConfirmed)
{
    ActionApp a(3, false);
    a.desktop().display.set_size(1920, 1080);
    a.open_picture(false);
    a.host().tap("WallpaperButton");
    ASSERT_NE(a.manager().KripilanResim->texture, nullptr);
    EXPECT_EQ(a.manager().KripilanResim->texture->width(), a.shown()->width()); // the thumbnail's crop

    // What the full-size download does when it completes.
    gfx::Image full = gfx::Image::filled(90, 160, 200, 120, 60);
    // Only the viewer's texture is replaced; the panel's crop was made from the thumbnail, so
    // confirming has to cut again instead of handing over that crop.
    a.manager().SelecetZoomImage->texture = gfx::make_texture(full, true, "full size");
    a.host().tap("CropViewButton");
    ASSERT_EQ(a.wallpaper.calls.size(), 1u);
    EXPECT_TRUE(a.wallpaper.calls[0].cropped);
    gfx::Image wanted = gfx::crop_to_aspect(full, 1920.0 / 1080);
    ASSERT_TRUE(a.wallpaper.calls[0].texture->readable());
    EXPECT_EQ(a.wallpaper.calls[0].texture->width(), wanted.width);
    EXPECT_EQ(a.wallpaper.calls[0].texture->height(), wanted.height);
    EXPECT_EQ(a.wallpaper.calls[0].texture->pixels()->rgba, wanted.rgba);
}

TEST(GalleryActions, DuplicateTextureCopiesAnUnreadableTextureAndRestoresTheActiveTarget)
{
    ActionApp a;
    auto& targets = a.app.engine().service<gfx::RenderTargets>();
    gfx::Image pixels = gfx::Image::filled(7, 5, 10, 20, 30);
    // One odd pixel in the last column and row of the 7 x 5 picture: in a single colour, a flipped
    // or shifted copy would look right, while here a vertical flip would move it to (6, 0).
    pixels.pixel(6, 4)[0] = 250;
    auto source = gfx::make_texture(pixels, false, "hidden");
    for (bool screen_active : { true, false }) {
        SCOPED_TRACE(screen_active ? "the screen active" : "a target active");
        // Null stands for the screen. The other round holds a temporary target of its own, which
        // is why one is still in use after the copy.
        gfx::RenderTexture* before = screen_active ? nullptr : targets.get_temporary(3, 3);
        targets.set_active(before);
        gfx::TextureRef copy = a.manager().duplicateTexture(source);
        ASSERT_NE(copy, nullptr);
        ASSERT_TRUE(copy->readable());
        EXPECT_EQ(copy->pixels()->rgba, pixels.rgba);
        EXPECT_EQ(targets.active(), before);
        EXPECT_EQ(targets.in_use(), screen_active ? 0u : 1u); // the temporary one went back
        if (before)
            targets.release_temporary(before);
    }
}
