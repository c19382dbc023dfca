// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// Sharing the open picture, the app and a screen capture.
#include "ActionApp.h"

#include "actions/NativeAndroidScreenshotSharing.h"
#include "platform/gfx/Codec.h"
#include "platform/store/Files.h"
#include "platform/store/PrefsStore.h"

using namespace lumora;
using namespace lumora::testing;
using services::ShareResult;

namespace {

// An unreadable file and bytes that are not a PNG both end in a default Image, so either failure
// shows up as a mismatch in the caller's comparison of pixels or width, and no empty result is
// dereferenced.
gfx::Image decode_file(std::filesystem::path const& file)
{
    auto bytes = store::read_file(file);
    if (!bytes)
        return {};
    auto image = gfx::decode_png({ reinterpret_cast<std::uint8_t const*>(bytes->data()), bytes->size() });
    return image ? *image : gfx::Image {};
}

// Draws nothing; a capture is a small picture of the window's size, counted.
struct CaptureRenderer final : engine::Renderer {
    int captures = 0;
    void draw(engine::Scene&) override { }
    Result<Ok, engine::CaptureError> capture(std::filesystem::path const& file) override
    {
        // Counted before encoding and writing, so an attempt that fails counts as well.
        ++captures;
        auto png = gfx::encode_png(gfx::Image::filled(54, 96, 1, 2, 3));
        // The order of the test matters: the encoded bytes are dereferenced only once encoding is
        // known to have succeeded.
        if (!png || !store::write_file_atomic(file, std::span<std::uint8_t const>(*png)))
            return engine::CaptureError { engine::CaptureError::Kind::NotWritten, file, "write failed" };
        return Ok {};
    }
};

}

TEST(ShareActions, TheOpenPictureIsWrittenToTheCacheAndShared)
{
    ActionApp a;
    a.open_picture();
    a.host().tap("ShareButton");
    ASSERT_EQ(a.share.requests.size(), 1u);
    auto const& request = a.share.requests[0];
    std::filesystem::path file = a.app.dir() / "cache" / "AnlikResim.png";
    ASSERT_EQ(request.files.size(), 1u);
    EXPECT_EQ(request.files[0].path, file);
    EXPECT_EQ(request.files[0].mime_type, "");
    EXPECT_EQ(request.subject, "Konu buraya gelecek");
    EXPECT_EQ(request.text, "Best Wallpaper Apps: " + a.app.settings().link);
    EXPECT_FALSE(request.title);
    // The manager keeps the texture it shared in ss; here that is the open picture itself, in the
    // next test the fallback.
    EXPECT_EQ(a.manager().ss, a.shown());
    // PNG is lossless, so the file must decode to exactly the pixels on screen.
    EXPECT_EQ(decode_file(file).rgba, a.shown()->pixels()->rgba);

    // Both answers go to request 0. Its callback logs one line per answer, and an empty app name
    // leaves the end of the line blank.
    a.share.finish(0, ShareResult::Shared, "Email");
    a.share.finish(0, ShareResult::NotShared, "");
    EXPECT_EQ(a.action_lines(),
              (std::vector<std::string> { "Paylaşma durumu: Shared, secilen uygulama: Email",
                                          "Paylaşma durumu: NotShared, secilen uygulama: " }));
}

TEST(ShareActions, WithoutAPictureTheStoreBadgeIsShared)
{
    struct Case {
        char const* what;
        bool loading;
        std::vector<std::string> notices;
    } cases[] = {
        { "no texture", false, {} },
        { "the loading picture", true, { "The picture has not arrived yet: the app's picture is shared instead" } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        ActionApp a;
        a.open_picture();
        // Were this null, the ss comparison below could pass as null equal to null, and reading
        // its pixels would dereference null.
        ASSERT_NE(a.manager().PlayStoreSimge, nullptr);
        // The loading picture is a real texture, so a null check alone would not catch it. Both
        // cases fall back to the same picture, but only the loading one leaves a notice.
        a.manager().SelecetZoomImage->texture = c.loading ? a.manager().YukleniyorResmi() : nullptr;
        a.host().tap("ShareButton");
        ASSERT_EQ(a.share.requests.size(), 1u);
        EXPECT_EQ(a.manager().ss, a.manager().PlayStoreSimge);
        gfx::Image written = decode_file(a.share.requests[0].files[0].path);
        EXPECT_EQ(written.rgba, a.manager().PlayStoreSimge->pixels()->rgba);
        EXPECT_EQ(a.notices(), c.notices);
    }
}

TEST(ShareActions, ASecondTapInTheSameFrameReplacesTheFirstShare)
{
    ActionApp a;
    a.open_picture();
    // Called directly, with no frame between the two calls, so the second arrives while the first
    // is still pending. The texture changes in between, which lets the file tell which call won.
    a.manager().ResimPaylas();
    a.manager().SelecetZoomImage->texture = gfx::make_texture(gfx::Image::filled(4, 4, 9, 9, 9));
    a.manager().ResimPaylas();
    a.host().frame();
    a.host().frame();
    // One request, not two, and a width of 4: the file holds the picture that was open at the
    // second call.
    ASSERT_EQ(a.share.requests.size(), 1u);
    EXPECT_EQ(decode_file(a.share.requests[0].files[0].path).width, 4);
    // A later share rewrites the same file.
    a.manager().SelecetZoomImage->texture = gfx::make_texture(gfx::Image::filled(6, 2, 1, 1, 1));
    a.host().tap("ShareButton");
    ASSERT_EQ(a.share.requests.size(), 2u);
    // The path is fixed, so the first request now points at the 6 x 2 picture as well; a share
    // does not keep its own copy.
    EXPECT_EQ(a.share.requests[1].files[0].path, a.share.requests[0].files[0].path);
    EXPECT_EQ(decode_file(a.share.requests[1].files[0].path).width, 6);
}

TEST(ShareActions, TheAppIsSharedWithATitleAndTheTextOnly)
{
    ActionApp a;
    a.host().tap("ShareAppButton");
    ASSERT_EQ(a.share.requests.size(), 1u);
    auto const& request = a.share.requests[0];
    EXPECT_EQ(request.title, "Share");
    EXPECT_EQ(request.text, "Best Wallpaper Apps: " + a.app.settings().link);
    EXPECT_TRUE(request.files.empty());
    EXPECT_FALSE(request.subject);
    // Unlike the picture share, no result is listened for here, so no status line follows.
    EXPECT_FALSE(request.callback);
}

TEST(ShareActions, TheScreenCaptureGoesThroughTheIntentToTheSheetAndIgnoresClicksUntilTheFocusReturns)
{
    ActionApp a(3, true, false); // the app's own share sheet
    CaptureRenderer renderer;
    a.app.engine().set_renderer(&renderer);
    auto& sharing = *a.host().scene().find_any("ScreenshotSharing")->get<NativeAndroidScreenshotSharing>();
    ASSERT_TRUE(sharing.isFocus);

    a.open_picture();
    a.host().tap("CaptureShareButton");
    // The capture is taken and the flag raised within the tap itself; only the opening of the
    // sheet waits.
    EXPECT_TRUE(sharing.isProcessing);
    EXPECT_EQ(sharing.screenshotName, "deneme0.jpg");
    EXPECT_EQ(sharing.shareSubject, "Bu soru Hakında");
    EXPECT_EQ(sharing.shareMessage, "I could not solve this question. Can you help?");
    std::filesystem::path file = a.app.data() / "deneme0.jpg";
    EXPECT_EQ(renderer.captures, 1);
    EXPECT_EQ(decode_file(file).width, 54); // a PNG, whatever the name says

    auto& sheet = *a.host().scene().find_any("ShareSheet")->get<services::ShareSheet>();
    // Brackets the delay of about half a second: still closed after 0.45 s, open after 0.45 + 0.06
    // = 0.51 s.
    a.host().advance(0.45);
    EXPECT_FALSE(sheet.is_open());
    a.host().advance(0.06);
    ASSERT_TRUE(sheet.is_open());
    EXPECT_EQ(sheet.request()->files[0].path, file);
    // The type follows the content that was written, not the .jpg ending of the name.
    EXPECT_EQ(sheet.request()->files[0].mime_type, "image/png");
    EXPECT_EQ(sheet.request()->subject, "Bu soru Hakında");
    EXPECT_EQ(sheet.request()->title, "Share your high score");
    EXPECT_FALSE(sharing.isFocus);

    // The sheet covers the button; a click that reaches the component meanwhile does nothing.
    sharing.OnShareButtonClick();
    // A full second is longer than the delay before the sheet, so a second share would have had
    // time to run. The count stays at 1.
    a.host().advance(1);
    EXPECT_EQ(renderer.captures, 1);
    EXPECT_TRUE(sharing.isProcessing);

    a.host().tap("ShareCancelButton");
    EXPECT_TRUE(sharing.isFocus);
    // Closing the sheet gives the focus back at once, but the processing flag is checked only
    // after one more frame, and the next click depends on it being down.
    a.host().frame();
    EXPECT_FALSE(sharing.isProcessing);

    // The window's own focus reaches the hook too; the name follows the stored "ResimID".
    a.desktop().focus.set_window_focus(false);
    EXPECT_FALSE(sharing.isFocus);
    a.desktop().focus.set_window_focus(true);
    a.app.platform().prefs().set_int("ResimID", 12);
    a.host().tap("CaptureShareButton");
    EXPECT_EQ(sharing.screenshotName, "deneme12.jpg");
    // The second capture shows that the component accepts clicks again after the whole cycle.
    EXPECT_EQ(renderer.captures, 2);
    // The renderer is declared after the app and so is destroyed before it; the engine has to let
    // go of the pointer first.
    a.app.engine().set_renderer(nullptr);
}
