// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "StandInPortal.h"

#include "platform/core/Log.h"
#include "platform/engine/AppFocus.h"
#include "platform/engine/Engine.h"
#include "support/TestHost.h"
#include "platform/gfx/Codec.h"
#include "platform/services/DesktopServices.h"
#include "support/services/RecordingClipboard.h"
#include "support/services/StandInPrograms.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace lumora::services {
namespace {

using engine::Object;
using lumora::testing::ScopedEnv;
using lumora::testing::TempDir;
using services::testing::RecordingClipboard;
using services::testing::StandInPortal;
using services::testing::StandInPrograms;

struct Outcome {
    ShareResult result = ShareResult::Unknown;
    std::string target;
    int calls = 0;
};

// The callback keeps a reference, so the outcome must live until the share has reported or been
// dropped.
ShareRequest::Callback into(Outcome& outcome)
{
    return [&outcome](ShareResult result, std::string const& target) {
        outcome.result = result;
        outcome.target = target;
        ++outcome.calls;
    };
}

// The desktop services on an engine with a bare scene holding a share sheet; stand-in programs
// alone on PATH; no session bus unless a stand-in portal is given.
struct Fixture {
    // The order of the members matters: the folder comes first because the programs and services
    // use paths inside it, and PATH can only be set once the programs' folder is known.
    // Destruction runs the other way, so the engine goes before the services installed on it.
    TempDir dir;
    StandInPrograms programs { dir / "bin" };
    ScopedEnv path { "PATH", programs.path() };
    DesktopServices services { { .data_folder = dir / "data",
                                 .pictures_folder = [this] { return dir / "Pictures"; } } };
    engine::Engine engine;
    engine::TestHost host { engine };
    RecordingClipboard clipboard;
    std::vector<bool> focus_changes;
    std::shared_ptr<char> subscriber = std::make_shared<char>(0);

    // The default address names a socket that does not exist, so no test reaches the real session
    // bus by accident; a test that wants a portal passes its address.
    explicit Fixture(std::string bus = "unix:path=/nonexistent/lumora-test-bus")
    {
        services.portal.set_bus_address(std::move(bus));
        services.install(engine);
        engine.provide<Clipboard>(clipboard);
        services.focus.subscribe(subscriber, [this](bool focused) { focus_changes.push_back(focused); });
        // The scene is built when the host starts it. Each part of the sheet is set before attach
        // hands the sheet to the share service, and the sheet starts hidden because a request is
        // what opens it.
        engine.scenes().register_scene("Sheet", [this](engine::Scene& scene) {
            Object& o = scene.root().add_child("ShareSheet");
            auto& sheet = o.add<ShareSheet>();
            sheet.title = &o.add_child("Title").add<engine::TextLabel>();
            sheet.text = &o.add_child("Text").add<engine::TextLabel>();
            sheet.preview = &o.add_child("Preview").add<engine::ImageView>();
            sheet.copy_button = &o.add_child("ShareCopyButton").add<engine::Button>();
            sheet.email_button = &o.add_child("ShareEmailButton").add<engine::Button>();
            sheet.folder_button = &o.add_child("ShareFolderButton").add<engine::Button>();
            o.hide();
            services.share.attach(sheet);
        });
        host.start("Sheet");
        host.frame();
        // Drops what the start logged, so a test's log checks see just its own lines.
        Log::instance().clear();
    }

    // Looks the sheet up anew at each call and dereferences it unchecked, so it may only be used
    // while the sheet is in the scene.
    ShareSheet& sheet() { return *host.scene().find_any("ShareSheet")->get<ShareSheet>(); }
    Object& sheet_object() { return *host.scene().find_any("ShareSheet"); }

    // Writes a real PNG, since the preview has to decode it. The name is fixed, so one fixture
    // holds one picture at a time.
    std::filesystem::path picture_file(int width = 40, int height = 20)
    {
        auto png = gfx::encode_png(gfx::Image::filled(width, height, 30, 60, 90));
        std::string bytes(png->begin(), png->end());
        return dir.write("cache/AnlikResim.png", bytes);
    }

    // A target can go through the portal or through a program, so both counts must fall to zero
    // before a result can be relied on.
    void settle()
    {
        host.run_until([&] { return services.portal.pending() == 0 && services.launcher.running() == 0; });
    }
};

TEST(ShareSheet, OpensWithTheRequestAndHoldsTheFocusUntilCancelled)
{
    Fixture f;
    Outcome outcome;
    f.services.share.share(
        ShareRequest {}.set_text("Best Wallpaper Apps: https://x.example/app").set_callback(into(outcome)));
    ASSERT_TRUE(f.sheet_object().active());
    EXPECT_EQ(f.sheet().title->text, "Share");
    EXPECT_EQ(f.sheet().text->text, "Best Wallpaper Apps: https://x.example/app");
    EXPECT_EQ(f.sheet().preview->texture, nullptr);
    EXPECT_TRUE(f.sheet().copy_button->usable);
    EXPECT_FALSE(f.sheet().folder_button->usable); // no file
    // The window has not changed; the open sheet alone takes the focus away.
    EXPECT_FALSE(f.services.focus.has_focus());
    EXPECT_EQ(outcome.calls, 0);

    f.sheet().cancel();
    EXPECT_FALSE(f.sheet_object().active());
    EXPECT_TRUE(f.services.focus.has_focus());
    EXPECT_EQ(f.focus_changes, (std::vector<bool> { false, true }));
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_EQ(outcome.result, ShareResult::NotShared);
    EXPECT_EQ(outcome.target, "");
}

TEST(ShareSheet, ShowsAPreviewOfTheFileAndCopiesTheText)
{
    Fixture f;
    Outcome outcome;
    auto file = f.picture_file(1600, 800);
    f.services.share.share(ShareRequest {}
                               .add_file(file)
                               .set_subject("Konu buraya gelecek")
                               .set_text("Best Wallpaper Apps: L")
                               .set_title("Share your high score")
                               .set_callback(into(outcome)));
    EXPECT_EQ(f.sheet().title->text, "Share your high score");
    EXPECT_EQ(f.sheet().text->text, "Konu buraya gelecek\nBest Wallpaper Apps: L");
    ASSERT_NE(f.sheet().preview->texture, nullptr);
    // The 1600 x 800 picture is scaled to fit a square: the width becomes preview_side and the
    // height half of that, so the proportions stay.
    EXPECT_EQ(f.sheet().preview->texture->width(), ShareSheet::preview_side);
    EXPECT_EQ(f.sheet().preview->texture->height(), ShareSheet::preview_side / 2);

    f.sheet().choose(ShareTarget::CopyText);
    // The sheet shows subject and text together, but only the text is copied.
    EXPECT_EQ(f.clipboard.copied, (std::vector<std::string> { "Best Wallpaper Apps: L" }));
    EXPECT_EQ(outcome.result, ShareResult::Shared);
    EXPECT_EQ(outcome.target, "Copy text");
    EXPECT_EQ(f.sheet().preview->texture, nullptr); // the preview's pixels go with the sheet
    EXPECT_TRUE(f.services.focus.has_focus());
}

TEST(ShareSheet, WithoutAPortalTheTargetsRunTheDesktopProgramsAndReportFailures)
{
    Fixture f;
    f.programs.add("xdg-email");
    // This program exits with status 4 and the given message; both must turn up in the notice and
    // the log below.
    f.programs.add("xdg-open", 4, "no handler");
    auto file = f.picture_file();

    Outcome mail;
    f.services.share.share(ShareRequest {}.add_file(file).set_subject("S").set_text("B").set_callback(into(mail)));
    f.sheet().choose(ShareTarget::Email);
    EXPECT_EQ(mail.calls, 0); // the result waits for the program
    f.settle();
    // Each argument is recorded in its own brackets, so a value that was split or joined on the
    // way would show.
    EXPECT_EQ(f.programs.calls("xdg-email"),
              (std::vector<std::string> { "[--subject][S][--body][B][--attach][" + file.string() + "]" }));
    EXPECT_EQ(mail.result, ShareResult::Shared);
    EXPECT_EQ(mail.target, "Email");

    Outcome folder;
    f.services.share.share(ShareRequest {}.add_file(file).set_callback(into(folder)));
    f.sheet().choose(ShareTarget::OpenFolder);
    f.settle();
    // The program is given the folder that holds the file, not the file itself.
    EXPECT_EQ(f.programs.calls("xdg-open"), (std::vector<std::string> { "[" + file.parent_path().string() + "]" }));
    EXPECT_EQ(folder.result, ShareResult::NotShared);
    EXPECT_EQ(folder.target, "Open folder");
    // This is the full list of notices, so it also shows that the successful mail before it raised
    // none.
    EXPECT_EQ(f.services.notices.shown(),
              (std::vector<std::string> { "Could not share (Open folder): exit status 4: no handler" }));
    EXPECT_TRUE(f.host.logged("share: Open folder: xdg-open: failed (exit status 4: no handler)"));
}

TEST(ShareSheet, ThePortalComposesTheMailWithTheFileAttached)
{
    StandInPortal stand_in;
    ASSERT_TRUE(stand_in.ready());
    // The portal is declared before the fixture and so outlives it: the services are gone before
    // their bus is.
    Fixture f(stand_in.address());
    // The program is there to be found, so its empty call list at the end shows that the portal
    // was preferred, not that the program was missing.
    f.programs.add("xdg-email");
    auto file = f.picture_file();
    Outcome outcome;
    f.services.share.share(ShareRequest {}.add_file(file).set_subject("S").set_text("B").set_callback(into(outcome)));
    f.sheet().choose(ShareTarget::Email);
    f.settle();
    auto calls = stand_in.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].method, "ComposeEmail");
    EXPECT_TRUE(calls[0].has("subject=S"));
    EXPECT_TRUE(calls[0].has("body=B"));
    EXPECT_TRUE(calls[0].has("attachment_fds=1 files"));
    ASSERT_EQ(calls[0].files.size(), 1u);
    // The portal gets an open descriptor rather than a path, so the check is made on the bytes
    // read from it.
    EXPECT_TRUE(gfx::looks_like_png(
        { reinterpret_cast<std::uint8_t const*>(calls[0].files[0].data()), calls[0].files[0].size() }));
    EXPECT_TRUE(f.programs.calls("xdg-email").empty());
    EXPECT_EQ(outcome.result, ShareResult::Shared);
}

TEST(ShareSheet, ASheetThatGoesAwayOrIsReplacedReportsUnknown)
{
    Fixture f;
    Outcome first, second;
    f.services.share.share(ShareRequest {}.set_text("one").set_callback(into(first)));
    f.services.share.share(ShareRequest {}.set_text("two").set_callback(into(second)));
    // The replaced request is reported during the second call to share, with no frame in between.
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(first.result, ShareResult::Unknown);
    EXPECT_EQ(f.sheet().text->text, "two");
    // Closing and reopening would have added a true and another false here.
    EXPECT_EQ(f.focus_changes, (std::vector<bool> { false })); // the focus stays with the sheet

    f.sheet_object().destroy();
    f.host.frame();
    EXPECT_EQ(second.calls, 1);
    EXPECT_EQ(second.result, ShareResult::Unknown);
    EXPECT_TRUE(f.services.focus.has_focus());

    Outcome third;
    // With the sheet destroyed, the request is answered at once, and as NotShared rather than
    // Unknown because nothing was ever offered to the user.
    f.services.share.share(ShareRequest {}.set_text("three").set_callback(into(third)));
    EXPECT_EQ(third.result, ShareResult::NotShared);
    EXPECT_EQ(f.services.notices.shown(),
              (std::vector<std::string> { "Could not share: there is no share sheet here" }));
}

TEST(ShareSheet, TheWindowsFocusAndTheSheetTogetherMakeTheAppsFocus)
{
    Fixture f;
    engine::AppFocus window;
    f.engine.provide<engine::AppFocus>(window);
    window.set_focused(false);
    f.host.frame();
    EXPECT_FALSE(f.services.focus.has_focus());
    // This request has no callback, so the cancel below also covers a share that nobody listens
    // to.
    f.services.share.share(ShareRequest {}.set_text("t"));
    window.set_focused(true);
    f.host.frame();
    EXPECT_FALSE(f.services.focus.has_focus()); // the sheet still holds it
    f.sheet().cancel();
    EXPECT_TRUE(f.services.focus.has_focus());
    // The window lost focus (false), the sheet opened (no change), the window came back (no
    // change, the sheet holds it) and the sheet closed (true): four steps, two reports.
    EXPECT_EQ(f.focus_changes, (std::vector<bool> { false, true }));
}

}
}
