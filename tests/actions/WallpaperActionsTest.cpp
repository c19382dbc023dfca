// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The four wallpaper actions through the wallpaper panel's buttons, with recording doubles for the
// gallery and the wallpaper and the permission answer set, on the virtual clock.
#include "ActionApp.h"

#include "platform/core/Random.h"

using namespace lumora;
using namespace lumora::testing;
using services::PermissionAnswer;
using services::WallpaperTarget;

namespace {

// One row of the table: the button to tap and what must follow from it. The granted and the
// refused tests both run over these rows, so a new action needs only a new row to be covered by
// both.
struct ActionCase {
    char const* button;
    char const* spinner; // "" for none
    bool hides_panel;
    std::vector<std::pair<WallpaperTarget, bool>> sets; // target, allow backup, in order
    bool chooser;
};

// In these rows a backup is allowed for the lock screen and the chooser but not for the home
// screen. The row for both screens therefore expects two calls: first Lock with true, then System
// with false.
std::vector<ActionCase> const actions = {
    { "HomeScreenButton", "Home Screen", true, { { WallpaperTarget::System, false } }, false },
    { "LockScreenButton", "Lock Screen", true, { { WallpaperTarget::Lock, true } }, false },
    { "BothScreensButton",
      "Home Screen And Lock Screen",
      true,
      { { WallpaperTarget::Lock, true }, { WallpaperTarget::System, false } },
      false },
    { "ChooserButton", "", true, { { WallpaperTarget::Unspecified, true } }, true },
};

}

TEST(WallpaperActions, GrantedSavesAPngThenSetsWithTheSpinnerUpForOneSecond)
{
    for (auto const& action : actions) {
        SCOPED_TRACE(action.button);
        ActionApp a;
        a.open_picture();
        // Kept before the action starts, so the checks below compare texture identity: the very
        // object that was on screen must be saved and set, not a copy with equal pixels.
        gfx::TextureRef picture = a.shown();
        a.choose(action.button);
        // An empty title has '\0' as its first character, so the chooser row takes the other
        // branch and must show no spinner.
        if (*action.spinner) {
            EXPECT_TRUE(a.spinner_shown());
            EXPECT_EQ(a.spinner_title(), action.spinner);
            EXPECT_EQ(a.desktop().spinners.showing().back().message, "Processing...");
            EXPECT_EQ(a.desktop().spinners.showing().back().theme, services::SpinnerTheme::Dark);
            // 0.98 s is just short of the limit and the spinner is still up; the further 0.02 s
            // makes exactly 1.00 s and it is gone.
            a.host().advance(0.98);
            EXPECT_TRUE(a.spinner_shown());
            a.host().advance(0.02);
            EXPECT_FALSE(a.spinner_shown());
        } else {
            EXPECT_FALSE(a.spinner_shown());
        }
        a.finish_actions();

        EXPECT_EQ(a.action_lines(),
                  (std::vector<std::string> { "WRITE_EXTERNAL_STORAGE iznimiz var!", "İzin durumu: Granted" }));
        EXPECT_EQ(a.desktop().permissions.requested().back(), "android.permission.WRITE_EXTERNAL_STORAGE");
        EXPECT_EQ(a.manager().wallpaperUI->active(), !action.hides_panel);
        // Saved and set once the picture for the screen is had (here the server has none: the open
        // one), the save first.
        ASSERT_EQ(a.gallery.saves.size(), 1u);
        EXPECT_EQ(a.gallery.saves[0].album, "Lumora");
        // The number in the name is random here, so only the ending is checked; the exact names
        // are tested further down with fixed seeds.
        EXPECT_TRUE(a.gallery.saves[0].file_name.ends_with(".png"));
        EXPECT_EQ(a.gallery.saves[0].texture, picture);
        // Stops the test on a wrong count, since the loop below indexes the recorded calls by the
        // rows of the table.
        ASSERT_EQ(a.wallpaper.calls.size(), action.sets.size());
        for (std::size_t i = 0; i < action.sets.size(); ++i) {
            EXPECT_EQ(a.wallpaper.calls[i].target, action.sets[i].first);
            EXPECT_EQ(a.wallpaper.calls[i].allow_backup, action.sets[i].second);
            EXPECT_EQ(a.wallpaper.calls[i].chooser, action.chooser);
            EXPECT_FALSE(a.wallpaper.calls[i].crop);
            EXPECT_EQ(a.wallpaper.calls[i].texture, picture);
        }
        EXPECT_EQ(a.manager().wallpaperTexture, picture);
        // The window's 540 x 960 from the middle of the server's 90 x 160 full-size picture.
        EXPECT_EQ(a.notices(),
                  (std::vector<std::string> { "The picture is shown larger than it is (540x960 from 90x160)" }));
    }
}

// Runs two refusals against four actions, eight fresh apps in all. A refusal must leave the
// gallery and the wallpaper untouched and give one notice that names the answer.
TEST(WallpaperActions, WithoutThePermissionNothingIsSavedOrSet)
{
    for (auto answer : { PermissionAnswer::Denied, PermissionAnswer::ShouldAsk }) {
        for (auto const& action : actions) {
            SCOPED_TRACE(std::string(action.button) + " " + services::to_string(answer));
            ActionApp a;
            a.permission(answer);
            a.open_picture();
            a.choose(action.button);
            a.host().frames(3);
            // Only the answer is logged; the line saying that the permission is held, which comes
            // first in the granted case, must be absent.
            EXPECT_EQ(a.action_lines(),
                      (std::vector<std::string> { std::string("İzin durumu: ") + services::to_string(answer) }));
            EXPECT_TRUE(a.gallery.saves.empty());
            EXPECT_TRUE(a.wallpaper.calls.empty());
            // The panel closes and the spinner comes up on a refusal just as on a grant: neither
            // depends on the answer.
            EXPECT_EQ(a.manager().wallpaperUI->active(), !action.hides_panel);
            EXPECT_EQ(a.spinner_shown(), *action.spinner != '\0');
            EXPECT_EQ(a.spinner_title(), action.spinner);
            EXPECT_EQ(a.notices(),
                      (std::vector<std::string> { std::string("Could not set the wallpaper: the permission to save "
                                                              "pictures was not granted (")
                                                  + services::to_string(answer) + ")" }));
        }
    }
}

TEST(WallpaperActions, SaveComesBeforeSetAndTheLockScreenBeforeTheHomeScreen)
{
    ActionApp a;
    a.open_picture();
    // The gallery hook and the wallpaper double below write to the same list, which is what makes
    // the order of a save and a set visible.
    a.gallery.on_save = [&] { a.order.push_back("save"); };
    // A local class cannot use the local variables of the function around it, so the list is
    // handed over through a pointer, which must be set before the first call.
    struct Sets final : services::WallpaperService {
        std::vector<std::string>* order;
        // The done callback is not called. Both sets are still recorded below, so the second does
        // not wait for an answer to the first.
        void set(gfx::TextureRef const&, std::optional<services::CropHint>, bool, WallpaperTarget target,
                 services::WallpaperDone) override
        {
            order->push_back(std::string("set ") + services::portal_name(target));
        }
        void open_chooser(gfx::TextureRef const&, std::optional<services::CropHint>, bool, WallpaperTarget,
                          services::WallpaperDone) override
        {
            order->push_back("chooser");
        }
        void query_monitors(MonitorsDone) override { }
        void set_each_monitor(std::vector<services::MonitorPicture>, std::string const&,
                              services::WallpaperDone) override
        {
        }
    } sets;
    sets.order = &a.order;
    // Takes the place of the recording double for this test and has to come before the first
    // action.
    a.app.engine().provide<services::WallpaperService>(sets);
    a.choose("BothScreensButton");
    a.finish_actions();
    a.host().advance(1); // the spinner swallows taps while it is up
    // The first action closed the panel, so it is opened again before the chooser can be tapped.
    a.host().tap("WallpaperButton");
    a.host().tap("ChooserButton");
    a.finish_actions();
    // The first three entries come from the button for both screens, the last two from the
    // chooser, which saves afresh before it opens.
    EXPECT_EQ(a.order, (std::vector<std::string> { "save", "set lockscreen", "set background", "save", "chooser" }));
}

TEST(WallpaperActions, AnActionBeforeTheFullSizePictureTakesTheThumbnail)
{
    ActionApp a(3, false);
    a.open_picture(false);
    gfx::TextureRef thumbnail = a.shown();
    // These two checks make sure that a real thumbnail is on screen. With no texture or the
    // loading picture the action would be refused, and the test would be about something else.
    ASSERT_NE(thumbnail, nullptr);
    ASSERT_NE(thumbnail, a.manager().YukleniyorResmi());
    a.choose("HomeScreenButton");
    a.finish_actions();
    ASSERT_EQ(a.wallpaper.calls.size(), 1u);
    EXPECT_EQ(a.wallpaper.calls[0].texture, thumbnail);
    EXPECT_EQ(a.gallery.saves[0].texture, thumbnail);
}

TEST(WallpaperActions, FileNumbersRunFromOneTo99999WithoutLeadingZeros)
{
    // Seeds whose first draw is the lowest and the highest number.
    struct Case {
        std::uint64_t seed;
        char const* name;
    } cases[] = { { 251, "1.png" }, { 67403, "99999.png" } };
    for (auto const& c : cases) {
        ActionApp a;
        a.open_picture();
        a.host().tap("WallpaperButton");
        // Seeded after the panel is open and right before the tap that draws, so the file number
        // is the first draw from this seed.
        a.app.platform().random().seed(c.seed);
        a.host().tap("HomeScreenButton");
        a.finish_actions();
        ASSERT_EQ(a.gallery.saves.size(), 1u);
        EXPECT_EQ(a.gallery.saves[0].file_name, c.name);
    }
    // Two quick taps: two routines, each with its own number.
    ActionApp a;
    a.open_picture();
    a.app.platform().random().seed(5);
    // A twin generator with the same seed predicts both names. Its upper bound is exclusive, so
    // range(1, 100000) gives 1 to 99999, and the two draws must be made in the order of the calls.
    Random same(5);
    std::string first = std::to_string(same.range(1, 100000)) + ".png";
    std::string second = std::to_string(same.range(1, 100000)) + ".png";
    // No frame passes between the calls. Unlike a second share, the second call does not replace
    // the first: both save and both set.
    a.manager().OnSetWallpaperFromTexture();
    a.manager().OnSetWallpaperFromTexture();
    a.host().frame();
    a.finish_actions();
    ASSERT_EQ(a.gallery.saves.size(), 2u);
    EXPECT_EQ(a.gallery.saves[0].file_name, first);
    EXPECT_EQ(a.gallery.saves[1].file_name, second);
    EXPECT_EQ(a.wallpaper.calls.size(), 2u);
}

TEST(WallpaperActions, NoPictureOrTheLoadingPictureIsNeverSavedOrSet)
{
    struct Case {
        char const* what;
        bool loading;
        char const* notice;
    } cases[] = {
        { "no texture", false, "Could not set the wallpaper: there is no picture open" },
        { "the loading picture", true, "Could not set the wallpaper: the picture has not arrived yet" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        ActionApp a;
        a.open_picture();
        a.manager().SelecetZoomImage->texture = c.loading ? a.manager().YukleniyorResmi() : nullptr;
        a.choose("HomeScreenButton");
        // Lets the one-second spinner go, since it would swallow the taps that follow.
        a.host().advance(1);
        a.host().tap("WallpaperButton");
        a.host().tap("CropViewButton");
        EXPECT_TRUE(a.gallery.saves.empty());
        EXPECT_TRUE(a.wallpaper.calls.empty());
        // The same notice twice: once from the home screen action, once from the crop view, which
        // refuses the picture for the same reason.
        EXPECT_EQ(a.notices(), (std::vector<std::string> { c.notice, c.notice }));
        // The crop view has been given no texture, not even the loading picture.
        EXPECT_EQ(a.manager().KripilanResim->texture, nullptr);
    }
}

// The picture set as a wallpaper stays in the disk cache while it is the wallpaper of its screen.
TEST(WallpaperActions, TheWallpapersPictureIsPinnedInTheCacheForItsScreen)
{
    ActionApp a(3);
    a.open_picture();
    // A copy of the address, needed because the selected picture changes further down while this
    // one is still compared.
    std::string const first = a.manager().SeciliResim->BuyukBoyURl;
    a.choose("BothScreensButton");
    a.finish_actions();
    a.host().advance(1);
    auto& cache = a.app.platform().parts().cache;
    EXPECT_TRUE(cache.pinned(first));
    EXPECT_TRUE(cache.contains(first)) << "the full-size picture came through the cache";

    // Another picture on the home screen only: the lock screen's stays pinned.
    a.manager().GeriButtons();
    a.host().frame();
    ImageSelect& second = tile_at(a.manager().AnaResimlerListe, 1);
    a.host().tap(second.object());
    // The action takes whatever picture is on screen, so the download of the full-size one has to
    // end first; otherwise the thumbnail could be used.
    ASSERT_TRUE(a.host().run_until([&] { return !a.manager().OlayScript->routine_running("BuyukboyResmiIndir"); }));
    a.choose("HomeScreenButton");
    a.finish_actions();
    a.host().advance(1);
    // With equal addresses the two pin checks below would be one and the same.
    ASSERT_NE(second.BuyukBoyURl, first);
    EXPECT_EQ(a.manager().SeciliResim->BuyukBoyURl, second.BuyukBoyURl);
    EXPECT_TRUE(cache.pinned(second.BuyukBoyURl));
    // Pins are held per screen: the home screen has moved on to the second picture, while the lock
    // screen still holds the first and keeps it pinned.
    EXPECT_TRUE(cache.pinned(first));
}
