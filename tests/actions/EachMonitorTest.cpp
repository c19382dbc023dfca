// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// "Each monitor" in the wallpaper panel: the button follows the desktop's monitors each time the
// panel opens, and the action fetches the phone and the tablet picture of the open identifier from
// the stub server as the monitors' shapes ask, cuts each to its monitor and hands them over
// together. The desktop is the recording wallpaper double.
#include "ActionApp.h"

#include "usecases/MonitorPictures.h"
#include "platform/engine/FocusRing.h"
#include "platform/engine/Input.h"

namespace lumora::testing {

namespace {

using services::Monitor;

// The sample collection's shapes: a phone picture 720 x 1280, a tablet picture 1280 x 800, told
// apart by their colours.
constexpr std::uint8_t phone_red = 200;
constexpr std::uint8_t tablet_red = 40;

struct EachMonitorApp : ActionApp {
    explicit EachMonitorApp(bool tablet_missing = false)
    {
        std::string phone = png_bytes(720, 1280, phone_red, 60, 60);
        std::string tablet = png_bytes(1280, 800, tablet_red, 60, 200);
        app.server().on_prefix(
            "GET", "/WallpaperPhotos/LumoraPhotos/PhoneOrginal/",
            [phone](StubHttpServer::Request const&) { return StubHttpServer::Reply::bytes(phone, "image/png"); });
        app.server().on_prefix("GET", "/WallpaperPhotos/LumoraPhotos/TabletOrginal/",
                               [tablet, tablet_missing](StubHttpServer::Request const&) {
                                   return tablet_missing ? StubHttpServer::Reply::text("not found", 404)
                                                         : StubHttpServer::Reply::bytes(tablet, "image/png");
                               });
    }

    // The landscape layout ("Yatay"), through the layout switch.
    void to_landscape()
    {
        app.serve_catalog("Yatay", catalog_of(3));
        manager().SahneGecYatay();
        host().frame();
        ASSERT_TRUE(app.settle());
        ASSERT_TRUE(settle_grid(app, manager().AnaResimlerListe));
    }

    void open_panel()
    {
        host().tap("WallpaperButton");
        ASSERT_TRUE(manager().wallpaperUI->active());
    }
    bool button_shown() { return host().exists("EachMonitorButton"); }
    std::string spinner_on_tap; // the spinner's title right after the last tap on "Each monitor"

    // Taps "Each monitor" and waits until the routine has handed the pictures over (or given up).
    void set_each_monitor()
    {
        host().tap("EachMonitorButton");
        spinner_on_tap = spinner_title();
        ASSERT_TRUE(host().run_until([&] { return !each_monitor_running(); }));
    }
};

std::vector<Monitor> two_monitors() { return { { "DP-1", 0, 0, 1280, 800 }, { "DP-2", 1280, 0, 800, 1280 } }; }

std::uint8_t red_at_centre(gfx::TextureRef const& picture)
{
    gfx::Image const* pixels = picture ? picture->pixels() : nullptr;
    return pixels ? pixels->pixel(pixels->width / 2, pixels->height / 2)[0] : 0;
}

}

TEST(EachMonitor, TheButtonFollowsTheMonitorsEachTimeThePanelOpens)
{
    struct Case {
        char const* what;
        std::vector<Monitor> monitors;
        std::string refused;
        bool shown;
    } const cases[] = {
        { "two monitors", two_monitors(), "", true },
        { "one monitor", { { "DP-1", 0, 0, 1920, 1080 } }, "", false },
        { "a desktop that cannot", two_monitors(), "This desktop cannot set a picture on each monitor", false },
    };
    EachMonitorApp a;
    a.open_picture();
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        a.wallpaper.monitors = c.monitors;
        a.wallpaper.monitors_refused = services::testing::RecordingWallpaper::refusal(c.refused);
        a.open_panel();
        EXPECT_EQ(a.button_shown(), c.shown);
        a.host().tap("WallpaperCloseButton");
    }
}

// A desktop that answers later (over D-Bus, from a child program): only the answer to the latest
// opening counts.
TEST(EachMonitor, AnAnswerToAnEarlierOpeningIsDropped)
{
    struct Later final : services::WallpaperService {
        std::vector<MonitorsDone> waiting;
        void set(gfx::TextureRef const&, std::optional<services::CropHint>, bool, services::WallpaperTarget,
                 services::WallpaperDone) override
        {
        }
        void open_chooser(gfx::TextureRef const&, std::optional<services::CropHint>, bool, services::WallpaperTarget,
                          services::WallpaperDone) override
        {
        }
        void query_monitors(MonitorsDone done) override { waiting.push_back(std::move(done)); }
        void set_each_monitor(std::vector<services::MonitorPicture>, std::string const&,
                              services::WallpaperDone) override
        {
        }
    } later;
    EachMonitorApp a;
    a.app.engine().provide<services::WallpaperService>(later);
    a.open_picture();
    a.open_panel();
    a.host().tap("WallpaperCloseButton");
    a.open_panel();
    ASSERT_EQ(later.waiting.size(), 2u);
    EXPECT_FALSE(a.button_shown()) << "hidden until the desktop has answered";
    later.waiting[1](std::vector<Monitor> { two_monitors().front() });
    later.waiting[0](two_monitors());
    a.host().frame();
    EXPECT_FALSE(a.button_shown());
}

// The button looks and sits like its siblings, below them, with the card grown to hold it, in
// both layouts and at several window sizes down to the smallest the window may be (where the card
// is scaled down to fit, so the distances are compared in rows); Tab reaches it and a click on it
// acts.
TEST(EachMonitor, TheButtonIsLaidOutLikeItsSiblingsAndTabReachesIt)
{
    struct Size {
        bool landscape;
        float width, height;
    } const sizes[] = {
        { false, 540, 960 }, { false, 400, 560 }, { true, 1280, 800 }, { true, 1024, 700 }, { true, 720, 480 },
    };
    for (Size const size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        EachMonitorApp a;
        if (size.landscape)
            a.to_landscape();
        ASSERT_EQ(a.app.engine().active_scene_name(), size.landscape ? "Yatay" : "Menu");
        a.app.engine().set_screen_size(size.width, size.height);
        a.host().frames(2);
        a.open_picture();
        auto rect = [&](char const* name) { return a.host().object(name).rect(); };
        // The distance between two buttons: one row.
        auto row = [&] { return (rect("HomeScreenButton").y - rect("ChooserButton").y) / 3; }; // y grows upwards

        a.wallpaper.monitors = { two_monitors().front() };
        a.open_panel();
        a.host().frame();
        ASSERT_FALSE(a.button_shown());
        float const short_rows = rect("wallpaperUI/Card").h / row();
        float const rows_below_last = (rect("ChooserButton").y - rect("wallpaperUI/Card").y) / row();
        a.host().tap("WallpaperCloseButton");

        a.wallpaper.monitors = two_monitors();
        a.open_panel();
        a.host().frame();
        ASSERT_TRUE(a.button_shown());
        engine::Rect const each = rect("EachMonitorButton");
        engine::Rect const chooser = rect("ChooserButton");
        engine::Rect const card = rect("wallpaperUI/Card");
        EXPECT_FLOAT_EQ(each.x, chooser.x);
        EXPECT_FLOAT_EQ(each.w, chooser.w);
        EXPECT_FLOAT_EQ(each.h, chooser.h);
        EXPECT_NEAR(chooser.y - each.y, row(), 1e-3) << "the siblings' spacing";
        EXPECT_NEAR((each.y - card.y) / row(), rows_below_last, 1e-3) << "the margin below the last button";
        EXPECT_NEAR(card.h / row(), short_rows + 1, 1e-3) << "the card grows by one row";
        EXPECT_GE(card.y, 0);
        EXPECT_LE(card.y + card.h, size.height) << "the card leaves the window";
        EXPECT_TRUE(rect("wallpaperUI/Card/Title").y + rect("wallpaperUI/Card/Title").h <= size.height);

        auto& ring = *a.host().scene().find_any("Keyboard")->get<engine::FocusRing>();
        for (int i = 0; i < 20 && ring.focused() != &a.host().object("EachMonitorButton"); ++i)
            a.host().key(engine::Key::Tab);
        EXPECT_EQ(ring.focused(), &a.host().object("EachMonitorButton"));
        a.host().tap("EachMonitorButton");
        EXPECT_EQ(a.spinner_title(), "Each Monitor");
    }
}

// Which set each monitor got, at its size and in its shape, and what the notice adds.
TEST(EachMonitor, EachMonitorGetsThePictureOfItsShapeCutToItsSize)
{
    struct Expect {
        std::uint8_t red;
        int width, height;
    };
    struct Case {
        char const* what;
        std::vector<Monitor> monitors;
        std::vector<Expect> pictures;
        std::string note;
    } const cases[] = {
        { "landscape and portrait",
          { { "DP-1", 0, 0, 1280, 800 }, { "DP-2", 1280, 0, 720, 1280 } },
          { { tablet_red, 1280, 800 }, { phone_red, 720, 1280 } },
          "" },
        { "two landscape of different resolutions",
          { { "DP-1", 0, 0, 1280, 720 }, { "HDMI-1", 1280, 0, 1024, 768 } },
          { { tablet_red, 1280, 720 }, { tablet_red, 1024, 768 } },
          "" },
        // A 1920 x 1080 panel turned on its side, beside one wider than the tablet picture.
        { "a rotated output",
          { { "DP-1", 0, 0, 1080, 1920 }, { "DP-2", 1080, 0, 1920, 1080 } },
          { { phone_red, 1080, 1920 }, { tablet_red, 1920, 1080 } },
          "the picture for DP-1 is shown larger than it is (1080x1920 from 720x1280); the picture for DP-2 is "
          "shown larger than it is (1920x1080 from 1280x720)" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        EachMonitorApp a;
        a.open_picture();
        a.wallpaper.monitors = c.monitors;
        a.open_panel();
        a.set_each_monitor();
        ASSERT_EQ(a.wallpaper.each_monitor_calls.size(), 1u);
        auto const& call = a.wallpaper.each_monitor_calls[0];
        ASSERT_EQ(call.pictures.size(), c.pictures.size());
        for (std::size_t i = 0; i < c.pictures.size(); ++i) {
            SCOPED_TRACE(c.monitors[i].name);
            EXPECT_EQ(call.pictures[i].monitor, c.monitors[i]);
            ASSERT_NE(call.pictures[i].picture, nullptr);
            EXPECT_EQ(call.pictures[i].picture->width(), c.pictures[i].width);
            EXPECT_EQ(call.pictures[i].picture->height(), c.pictures[i].height);
            EXPECT_EQ(red_at_centre(call.pictures[i].picture), c.pictures[i].red);
        }
        EXPECT_EQ(call.note, c.note);
        EXPECT_FALSE(a.manager().wallpaperUI->active());
        EXPECT_EQ(a.spinner_on_tap, "Each Monitor");
        EXPECT_EQ(a.gallery.saves.size(), 1u) << "a copy in the gallery first, as the other sets do";
        EXPECT_TRUE(a.notices().empty());
    }
}

TEST(EachMonitor, AMissingTabletPictureFallsBackToThePhoneOneCutToShape)
{
    EachMonitorApp a(true);
    a.open_picture();
    a.wallpaper.monitors = { { "DP-1", 0, 0, 1280, 720 }, { "DP-2", 1280, 0, 720, 1280 } };
    a.open_panel();
    a.set_each_monitor();
    ASSERT_EQ(a.wallpaper.each_monitor_calls.size(), 1u);
    auto const& call = a.wallpaper.each_monitor_calls[0];
    ASSERT_EQ(call.pictures.size(), 2u);
    for (auto const& picture : call.pictures) {
        EXPECT_EQ(picture.picture->width(), picture.monitor.width);
        EXPECT_EQ(picture.picture->height(), picture.monitor.height);
        EXPECT_EQ(red_at_centre(picture.picture), phone_red);
    }
    // The landscape monitor shows the middle band of the portrait picture: 720 x 405, enlarged.
    EXPECT_EQ(call.note,
              "DP-1 shows the phone picture cut to its shape (the tablet picture could not be had); the "
              "picture for DP-1 is shown larger than it is (1280x720 from 720x405)");
}

// With the server gone, the picture the viewer fetched is still in the disk cache: every monitor
// gets it; with nothing cached for the identifier, nothing is set and the notice says why.
TEST(EachMonitor, WithTheServerStoppedTheCachedPictureServesEveryMonitor)
{
    EachMonitorApp a;
    a.open_picture();
    a.wallpaper.monitors = two_monitors();
    a.open_panel();
    a.app.server().stop();
    a.set_each_monitor();
    ASSERT_EQ(a.wallpaper.each_monitor_calls.size(), 1u);
    for (auto const& picture : a.wallpaper.each_monitor_calls[0].pictures)
        EXPECT_EQ(red_at_centre(picture.picture), phone_red) << picture.monitor.name;
    EXPECT_TRUE(a.wallpaper.each_monitor_calls[0].note.starts_with("DP-1 shows the phone picture cut to its shape"));

    a.host().advance(1);
    a.manager().SeciliResim->ImageNO = 99; // a picture the cache does not hold
    a.host().tap("WallpaperButton");
    a.set_each_monitor();
    EXPECT_EQ(a.wallpaper.each_monitor_calls.size(), 1u);
    ASSERT_EQ(a.notices().size(), 1u);
    EXPECT_EQ(a.notices()[0],
              "Could not set a picture on each monitor: neither the tablet nor the phone picture "
              "could be had for DP-1 (no connection to the picture server)");
}

// The desktop changes between the opening and the tap: it cannot any more, or one monitor is left.
TEST(EachMonitor, ADesktopThatCannotSaysSoAndOffersOnePicture)
{
    struct Case {
        char const* what;
        std::vector<Monitor> monitors;
        std::string refused;
        char const* notice;
    } const cases[] = {
        { "refused", two_monitors(), "This desktop cannot set a picture on each monitor",
          "Could not set a picture on each monitor: This desktop cannot set a picture on each monitor" },
        { "one landscape monitor",
          { { "DP-1", 0, 0, 1920, 1080 } },
          "",
          "Could not set a picture on each monitor: only one monitor is connected now" },
        { "a monitor no picture can be as large as",
          { { "DP-1", 0, 0, 100000, 100000 }, { "DP-2", 100000, 0, 1280, 800 } },
          "",
          "Could not set a picture on each monitor: monitor DP-1 reports 100000x100000 pixels, more than a "
          "wallpaper may have (16384 a side, 100000000 in all)" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        EachMonitorApp a;
        a.open_picture();
        a.wallpaper.monitors = two_monitors();
        a.open_panel();
        a.wallpaper.monitors = c.monitors;
        a.wallpaper.monitors_refused = services::testing::RecordingWallpaper::refusal(c.refused);
        a.set_each_monitor();
        EXPECT_TRUE(a.wallpaper.each_monitor_calls.empty());
        EXPECT_EQ(a.notices(), (std::vector<std::string> { c.notice }));
        EXPECT_EQ(a.desktop().notices.actions(), (std::vector<std::string> { "Home Screen" }));

        a.host().advance(1); // the spinner swallows taps while it is up
        a.host().tap("NoticeActionButton");
        a.host().frame();
        a.finish_actions();
        ASSERT_EQ(a.wallpaper.calls.size(), 1u);
        EXPECT_EQ(a.wallpaper.calls[0].target, services::WallpaperTarget::System);
    }
}

// The part that the command line shares: which set is fetched at what size, and the cut itself.
TEST(MonitorPictures, FetchesEachSetOnceAtTheSizeItsMonitorsNeed)
{
    using protocol::Layout;
    MonitorPictures plan({ { "A", 0, 0, 1920, 1080 }, { "B", 0, 0, 0, 0 }, { "C", 0, 0, 2560, 1080 } });
    EXPECT_EQ(plan.monitors().size(), 2u) << "a monitor without a size is left out";
    auto fetch = plan.next_fetch();
    ASSERT_TRUE(fetch);
    EXPECT_EQ(fetch->set, Layout::Tablet);
    EXPECT_EQ(fetch->fit.width, 2560);
    EXPECT_EQ(fetch->fit.height, 1080);
    using Missing = MonitorPictures::Missing;
    Missing const not_there { Missing::Kind::Fetch, PictureProblem::NotOnServer };
    Missing const refused { Missing::Kind::Fetch, PictureProblem::ServerRefused, 500 };
    plan.missing(Layout::Tablet, not_there);
    fetch = plan.next_fetch();
    ASSERT_TRUE(fetch);
    EXPECT_EQ(fetch->set, Layout::Phone);
    plan.missing(Layout::Phone, refused);
    EXPECT_FALSE(plan.next_fetch());
    auto cuts = plan.cut();
    ASSERT_FALSE(cuts.ok());
    EXPECT_EQ(cuts.error().kind, MonitorPictures::CutError::Kind::NoPicture);
    EXPECT_EQ(cuts.error().monitor.name, "A");
    EXPECT_EQ(cuts.error().own_set, Layout::Tablet);
    EXPECT_EQ(cuts.error().own, not_there);
    EXPECT_EQ(cuts.error().other, refused);

    // A picture wider than the monitor is cut at its centre, not squeezed: the middle column of a
    // picture whose left and right quarters are another colour.
    MonitorPictures square({ { "S", 0, 0, 100, 100 }, { "T", 0, 0, 100, 100 } });
    gfx::Image wide = gfx::Image::filled(400, 200, 0, 0, 255);
    for (int y = 0; y < 200; ++y) {
        for (int x = 100; x < 300; ++x)
            wide.pixel(x, y)[0] = 255;
    }
    square.add(Layout::Tablet, std::move(wide));
    auto square_cuts = square.cut();
    ASSERT_TRUE(square_cuts.ok());
    MonitorPictures::Cut const& s = square_cuts->front();
    EXPECT_EQ(s.source_width, 200);
    EXPECT_EQ(s.source_height, 200);
    EXPECT_EQ(s.picture.width, 100);
    EXPECT_EQ(s.picture.pixel(0, 50)[0], 255) << "the left edge of the cut is the centre's colour";
    EXPECT_EQ(s.picture.pixel(99, 50)[0], 255);
    EXPECT_EQ(MonitorPictures::note(*square_cuts), "");
}

// The notice says why no picture was set on each monitor in these words.
TEST(MonitorPictures, WhyNoPictureCouldBeCutIsWordedForTheUser)
{
    using protocol::Layout;
    using CutError = MonitorPictures::CutError;
    using Missing = MonitorPictures::Missing;
    services::Monitor const a { "A", 0, 0, 1920, 1080 };
    services::Monitor const huge { "X", 0, 0, 100000, 100000 };
    Missing const offline { Missing::Kind::Fetch, PictureProblem::NoConnection };
    struct Case {
        CutError error;
        std::string text;
    } const cases[] = {
        { { CutError::Kind::NoPicture,
            a,
            Layout::Tablet,
            { Missing::Kind::Fetch, PictureProblem::NotOnServer },
            { Missing::Kind::Fetch, PictureProblem::ServerRefused, 500 } },
          "neither the tablet picture (not on the server) nor the phone picture (the server answered 500) could be "
          "had for A" },
        { { CutError::Kind::NoPicture, a, Layout::Tablet, offline, offline },
          "neither the tablet nor the phone picture could be had for A (no connection to the picture server)" },
        { { CutError::Kind::NoPicture, a, Layout::Phone, { Missing::Kind::Empty }, { Missing::Kind::Unreadable } },
          "neither the phone picture (the picture is empty) nor the tablet picture (its pixels could not be read) "
          "could be had for A" },
        { { CutError::Kind::TooLarge, huge, {}, {}, {} },
          "monitor X reports 100000x100000 pixels, more than a wallpaper may have ("
              + std::to_string(gfx::max_picture_side) + " a side, " + std::to_string(gfx::max_picture_pixels)
              + " in all)" },
        { { CutError::Kind::NoMonitor, {}, {}, {}, {} }, "the desktop named no monitor with a size" },
    };
    for (Case const& c : cases)
        EXPECT_EQ(describe(c.error), c.text);

    // A monitor beyond the picture limits refuses the whole plan before anything is fetched.
    MonitorPictures plan({ a, huge });
    EXPECT_FALSE(plan.next_fetch());
    ASSERT_FALSE(plan.cut().ok());
    EXPECT_EQ(plan.cut().error().kind, CutError::Kind::TooLarge);
    EXPECT_EQ(plan.cut().error().monitor.name, "X");
}

// GNOME's logical layout counts every monitor at the largest scale: an 800x1280 monitor beside a
// scale-2 one is 1600x2560 in the spanned image (as Mutter's state is read), yet the notice names
// its own size, and a picture at least that large is not called enlarged.
TEST(MonitorPictures, TheEnlargementNoteNamesTheMonitorsOwnSize)
{
    struct Case {
        int picture_width, picture_height;
        char const* note;
    };
    for (Case c : { Case { 720, 1152, "the picture for DP-1 is shown larger than it is (800x1280 from 720x1152)" },
                    Case { 1000, 1600, "" } }) {
        MonitorPictures plan({ { "DP-1", 1600, 0, 1600, 2560, 800, 1280 } });
        plan.add(protocol::Layout::Phone, gfx::Image::filled(c.picture_width, c.picture_height, 10, 20, 30));
        auto cuts = plan.cut();
        ASSERT_TRUE(cuts.ok());
        EXPECT_EQ(cuts->front().picture.width, 1600) << "the spanned image keeps the layout's pixels";
        EXPECT_EQ(MonitorPictures::note(*cuts), c.note) << c.picture_width;
    }
}

}
