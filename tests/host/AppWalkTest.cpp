// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The app used as people use it: the real program in a window under Xvfb against a real
// lumora-server on loopback, driven by a script, with commands run beside it.
#include "AppWalk.h"
#include "VirtualDisplay.h"

#include "platform/gfx/Codec.h"
#include "platform/json/Document.h"
#include "platform/store/DiskCache.h"
#include "platform/store/Files.h"
#include "support/TempDir.h"
#include "support/services/StandInPrograms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <thread>

namespace lumora::host::testing {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The identifiers of the active liked tiles (named after their pictures) below the section.
std::vector<std::string> liked_tiles(std::vector<DumpNode> const& nodes)
{
    std::vector<std::string> ids;
    int depth = -1;
    for (auto const& n : nodes) {
        if (depth >= 0 && n.depth <= depth)
            depth = -1;
        if (n.name == "Begenilenler" && n.active) {
            depth = n.depth;
            continue;
        }
        if (depth >= 0 && n.active && !n.name.empty()
            && std::all_of(n.name.begin(), n.name.end(), [](char c) { return c >= '0' && c <= '9'; }))
            ids.push_back(n.name);
    }
    return ids;
}

class AppWalkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        ASSERT_TRUE(walk.serve(20, why)) << why;
    }

    lumora::testing::TempDir dir;
    AppWalk walk { dir };
};

}

// An import while the app is open, then a like in the app: the imported pictures and the liked
// one are all in the file and in the Liked section (the app's write used to put back its own list).
TEST_F(AppWalkTest, AnImportWhileTheAppRunsSurvivesTheNextLike)
{
    dir.write("data/Favori.json", "[18,13]");
    auto import = dir.write("import.json", R"({"collection":"Lumora","set":"Phone","identifiers":[5,7]})");
    std::string script = "wait 3\n"
                         "dump "
        + (dir / "ready.txt").string()
        + "\n"
          "wait-log favourites now\n"
          "tap 20\n"
          "wait 1.5\n"
          "tap begeniButton\n"
          "wait 1\n"
          "tap GeriButton\n"
          "wait 1\n"
          "tap LikedButton\n"
          "wait 1.5\n"
          "dump "
        + (dir / "liked.txt").string() + "\nscreenshot " + (dir / "liked.png").string() + "\n";
    auto app = walk.start(script);
    ASSERT_TRUE(app);
    ASSERT_TRUE(AppWalk::wait_for_file(dir / "ready.txt", 60s)) << walk.log();
    ASSERT_EQ(walk.command({ "favourites", "import", import.string() }, dir / "import.log"), 0)
        << dir.read("import.log");
    auto status = app->wait(90s);
    ASSERT_TRUE(status && *status == 0) << walk.log();

    EXPECT_EQ(dir.read("data/Favori.json"), "[18,13,5,7,20]");
    EXPECT_EQ(liked_tiles(read_dump(dir / "liked.txt")), (std::vector<std::string> { "18", "13", "5", "7", "20" }));
}

// Esc after the rate button was pressed once: it closes what is open, topmost first, then the
// viewer, and on the main screen asks; it never quits. The back key keeps its rule (it quits there).
TEST_F(AppWalkTest, EscClosesTopmostFirstAndNeverQuitsWhileBackKeepsItsRule)
{
    dir.write("data/prefs.json", R"({"OrjinalVeri":1,"OylamaDurum":1})");
    dir.write("data/Favori.json", "[]");
    auto dump = [&](char const* name) { return "dump " + (dir / name).string() + "\n"; };
    std::string script = "wait 3\n"
                         "key escape\nwait 0.5\n"
        + dump("asked.txt") + "key escape\nwait 0.5\n" + dump("closed.txt")
        + "key find\ntype Su\nwait 0.5\nkey escape\nwait 0.5\n" + dump("from-field.txt")
        + "key escape\nwait 0.5\n"
          "tap KeyboardButton\nwait 0.5\n"
        + dump("grid-open.txt") + "tap KeyboardButton\nwait 0.5\n" + dump("grid-toggled.txt")
        + "tap 20\nwait 1.5\ntap WallpaperButton\nwait 0.5\n" + dump("panel.txt") + "key escape\nwait 0.5\n"
        + dump("panel-closed.txt") + "key escape\nwait 1\n" + dump("viewer-closed.txt") + "key escape\nwait 0.5\n"
        + dump("asked-again.txt") + "screenshot " + (dir / "asked-again.png").string() + "\n";
    ASSERT_EQ(walk.run(script), 0) << walk.log();
    struct Step {
        char const* dump;
        std::vector<std::pair<char const*, bool>> shown;
    };
    Step const steps[] = {
        { "asked.txt", { { "KapatSorMenu", true } } },
        { "closed.txt", { { "KapatSorMenu", false } } },
        { "from-field.txt", { { "KapatSorMenu", true } } },
        { "grid-open.txt", { { "KlawyeObje", true }, { "KapatSorMenu", false } } },
        { "grid-toggled.txt", { { "KlawyeObje", false } } },
        { "panel.txt", { { "wallpaperUI", true }, { "ResimDetayMenu", true } } },
        { "panel-closed.txt", { { "wallpaperUI", false }, { "ResimDetayMenu", true } } },
        { "viewer-closed.txt", { { "ResimDetayMenu", false }, { "KapatSorMenu", false } } },
        { "asked-again.txt", { { "KapatSorMenu", true } } },
    };
    for (auto const& step : steps) {
        ASSERT_TRUE(fs::exists(dir / step.dump)) << "the app had quit before " << step.dump << "\n" << walk.log();
        auto nodes = read_dump(dir / step.dump);
        for (auto const& [name, shown] : step.shown)
            EXPECT_EQ(find_active(nodes, name) != nullptr, shown) << name << " in " << step.dump;
    }

    // The back key on the main screen with nothing open quits once the rate button was pressed.
    ASSERT_EQ(walk.run("wait 3\nkey back\nwait 1\n" + dump("after-back.txt")), 0) << walk.log();
    EXPECT_FALSE(fs::exists(dir / "after-back.txt")) << "the back key did not quit";
}

// The catalog of this start: the server grew from 20 to 30 pictures between two starts, and the
// second start shows 30 (it showed the kept 20 and took the new catalog only at the third). A
// thumbnail replaced on the server is checked during the second start, so the third shows it.
TEST_F(AppWalkTest, EachStartShowsTheServersCatalogAndChecksKeptThumbnails)
{
    auto dump = [&](char const* name) { return "wait 4\ndump " + (dir / name).string() + "\n"; };
    ASSERT_EQ(walk.run(dump("first.txt")), 0) << walk.log();
    ASSERT_TRUE(find_active(read_dump(dir / "first.txt"), "20"));

    std::string why;
    ASSERT_TRUE(walk.reseed(30, why)) << why;
    fs::path thumbs = walk.root() / "WallpaperPhotos" / "LumoraPhotos" / "PhoneSmall";
    fs::copy_file(thumbs / "LumoraFullSmall (3).jpg", thumbs / "LumoraFullSmall (20).jpg",
                  fs::copy_options::overwrite_existing);
    // Picture 20 is on the second screen now: scrolled to, so its kept thumbnail is used.
    ASSERT_EQ(walk.run(dump("second.txt") + "key pagedown\nwait 3\n"), 0) << walk.log();
    auto second = read_dump(dir / "second.txt");
    EXPECT_TRUE(find_active(second, "30")) << "the second start does not show the server's 30 pictures";
    EXPECT_FALSE(find_active(second, "OfflineBar"));

    store::DiskCache cache(store::DiskCache::folder_in(dir / "cache"), std::uint64_t { 500 } * 1024 * 1024);
    auto kept = cache.find(walk.server().url() + "WallpaperPhotos/LumoraPhotos/PhoneSmall/LumoraFullSmall%20(20).jpg");
    ASSERT_TRUE(kept);
    auto replaced = store::read_file(thumbs / "LumoraFullSmall (20).jpg");
    ASSERT_TRUE(replaced);
    EXPECT_TRUE(std::equal(kept->bytes.begin(), kept->bytes.end(), replaced->begin(), replaced->end()))
        << "the replaced thumbnail was not checked with the server during the second start";
}

// A row with identifier 0 on the server costs only itself: the home grid and the categories are
// there, and the log names the row.
TEST_F(AppWalkTest, ARowWithIdentifierZeroIsSkippedAlone)
{
    std::string why;
    ASSERT_TRUE(walk.change_store("INSERT INTO pictures (set_key, id, likes, key_a, key_b, key_c) "
                                  "SELECT key, 0, 0, 'Broken', 'Row', 'Zero' FROM picture_sets WHERE kind = 'full'",
                                  "\"ID\":0,", why))
        << why;
    ASSERT_EQ(walk.run("wait 4\ndump " + (dir / "home.txt").string() + "\ntap CategoryButton\nwait 2\ndump "
                       + (dir / "categories.txt").string() + "\n"),
              0)
        << walk.log();
    EXPECT_NE(walk.log().find("\"ID\" is not positive; skipped"), std::string::npos) << walk.log();
    EXPECT_TRUE(find_active(read_dump(dir / "home.txt"), "20")) << "no home grid";
    auto categories = read_dump(dir / "categories.txt");
    EXPECT_TRUE(std::any_of(categories.begin(), categories.end(), [](DumpNode const& n) {
        return n.active && n.text == "20 Wallpapers";
    })) << "the categories do not count the 20 good pictures";
}

// Search as typed: spaces around the keyword are dropped ("sea " finds the Sea pictures), Down
// and Enter in the open suggestion list search the highlighted keyword (not the typed prefix),
// and Enter while the exit question is up searches nothing (the first Esc closes the list).
TEST_F(AppWalkTest, SearchTrimsTheTextTheListTakesArrowsAndTheExitQuestionTakesEnter)
{
    auto dump = [&](char const* name) { return "dump " + (dir / name).string() + "\n"; };
    std::string script = "wait 4\ntap GirilenVeri\ntype sea \nkey enter\nwait 1.5\n" + dump("sea.txt")
        + "tap SearchCancelButton\nwait 1\ntap GirilenVeri\ntype Fo\nwait 0.5\nkey down\nwait 0.3\nkey enter\nwait "
          "1.5\n"
        + dump("forest.txt")
        + "tap SearchCancelButton\nwait 1\ntap GirilenVeri\ntype Nigh\nkey escape\nwait 0.3\nkey escape\nwait 0.5\nkey "
          "enter\nwait 1.5\n"
        + dump("asked.txt");
    ASSERT_EQ(walk.run(script), 0) << walk.log();
    struct Step {
        char const* dump;
        char const* field;
        bool no_pictures_notice;
    };
    for (Step step : { Step { "sea.txt", "Sea", false }, Step { "forest.txt", "Forest", false } }) {
        auto nodes = read_dump(dir / step.dump);
        DumpNode const* field = find_active(nodes, "GirilenVeri");
        ASSERT_TRUE(field) << step.dump;
        EXPECT_EQ(field->text, step.field) << step.dump;
        EXPECT_EQ(find_active(nodes, "KeyyokObje") != nullptr, step.no_pictures_notice) << step.dump;
    }
    auto asked = read_dump(dir / "asked.txt");
    EXPECT_TRUE(find_active(asked, "KapatSorMenu"));
    std::string const log = walk.log();
    EXPECT_NE(log.find("\nForest\n"), std::string::npos) << "the highlighted keyword was not searched";
    EXPECT_EQ(log.find("\nFo\n"), std::string::npos) << "the typed prefix was searched";
    EXPECT_EQ(log.find("\nNigh\n"), std::string::npos) << "Enter searched behind the exit question";
}

// The wallpaper panel on plain X11 without a portal (feh sets the background): the lock screen
// and the chooser, which this desktop cannot do, are unusable with the reason on them; every
// action closes the panel, and its notice is drawn above the panels and the spinner.
TEST_F(AppWalkTest, TheWallpaperPanelClosesAfterEachActionAndNamesWhatTheDesktopCannotDo)
{
    if (!walk.windowed())
        GTEST_SKIP() << "needs an X server: the desktop is plain X11";
    auto dump = [&](char const* name) { return "dump " + (dir / name).string() + "\n"; };
    std::string script = "wait 4\ntap 20\nwait 1.5\ntap WallpaperButton\nwait 0.5\n" + dump("panel.txt") + "screenshot "
        + (dir / "panel.png").string() + "\ntap HomeScreenButton\nwait-log wallpaper background: feh:\nwait 0.3\n"
        + dump("told.txt") + "screenshot " + (dir / "told.png").string()
        + "\nwait 5\ntap WallpaperButton\nwait 0.5\ntap CropViewButton\nwait-log wallpaper crop: feh:\nwait 0.3\n"
        + dump("crop.txt");
    ASSERT_EQ(walk.run(script), 0) << walk.log();

    auto panel = read_dump(dir / "panel.txt");
    struct Choice {
        char const* name;
        int usable;
        char const* reason; // "" for none
    };
    for (Choice c : { Choice { "HomeScreenButton", 1, "" },
                      Choice { "LockScreenButton", 0, "this desktop has no lock-screen wallpaper setting" },
                      Choice { "ChooserButton", 0, "this desktop has no wallpaper chooser" } }) {
        DumpNode const* button = find_active(panel, c.name);
        ASSERT_TRUE(button) << c.name;
        EXPECT_EQ(button->usable, c.usable) << c.name;
        auto caption = active_children(panel, c.name);
        std::string text;
        for (auto const& n : panel) {
            if (&n > button && n.name == "Label" && n.depth == button->depth + 1) {
                text = n.text;
                break;
            }
        }
        if (*c.reason)
            EXPECT_NE(text.find(c.reason), std::string::npos) << c.name << ": " << text;
        else
            EXPECT_EQ(text.find(':'), std::string::npos) << c.name << ": " << text;
    }

    for (char const* after : { "told.txt", "crop.txt" }) {
        auto nodes = read_dump(dir / after);
        EXPECT_FALSE(find_active(nodes, "wallpaperUI")) << "the panel stayed open in " << after;
        EXPECT_TRUE(find_active(nodes, "NoticeCard")) << "no notice in " << after;
        // Drawn in tree order: the notice comes after the panels and the spinner.
        auto at = [&](char const* name) {
            return std::find_if(nodes.begin(), nodes.end(), [&](DumpNode const& n) { return n.name == name; })
                - nodes.begin();
        };
        for (char const* under : { "wallpaperUI", "SpinnerOverlay", "ShareSheet" })
            EXPECT_LT(at(under), at("Notice")) << under << " is drawn over the notices";
    }
}

// Wallpaper sets that fail (plain X11 without feh) leave only their newest file; once feh has
// set one, that file stays beside the newest failed one, and nothing more.
TEST_F(AppWalkTest, FailedWallpaperSetsLeaveTheShownFileAndTheNewestOnly)
{
    if (!walk.windowed())
        GTEST_SKIP() << "needs an X server: the desktop is plain X11";
    auto sets = [](int times, bool feh) {
        std::string script = "wait 4\ntap 20\nwait 1.5\n";
        for (int i = 0; i < times; ++i)
            script += std::string(
                          "tap WallpaperButton\nwait 0.3\ntap HomeScreenButton\nwait-log wallpaper background: feh: ")
                + (feh ? "ok" : "failed") + "\nwait 0.3\ntap NoticeCard[0]\nwait 1\n"; // a click takes the notice away
        return script;
    };
    fs::path const folder = walk.data() / "wallpapers";
    auto files = [&] {
        std::vector<std::string> names;
        std::error_code error;
        for (auto const& entry : fs::directory_iterator(folder, error))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    fs::create_directories(dir / "no-programs");
    std::string const no_feh = (dir / "no-programs").string();

    walk.env_overrides["PATH"] = no_feh;
    ASSERT_EQ(walk.run(sets(3, false)), 0) << walk.log();
    EXPECT_EQ(files().size(), 1u) << "failed sets piled up";

    walk.env_overrides.erase("PATH");
    ASSERT_EQ(walk.run(sets(1, true)), 0) << walk.log();
    auto shown = files();
    ASSERT_EQ(shown.size(), 1u);

    walk.env_overrides["PATH"] = no_feh;
    ASSERT_EQ(walk.run(sets(2, false)), 0) << walk.log();
    auto after = files();
    EXPECT_EQ(after.size(), 2u);
    EXPECT_NE(std::find(after.begin(), after.end(), shown[0]), after.end()) << "the file the desktop shows went";
}

// The keyword editor changes a keyword of the open picture: the viewer's chip shows the record as
// it is now at once, and so does the picture opened again.
TEST_F(AppWalkTest, AKeywordChangedInTheEditorShowsOnTheViewersChip)
{
    auto token = dir.write("token", "s3cret-maintainer-token\n");
    std::string why;
    ASSERT_TRUE(walk.serve_with_token(token, why)) << why;
    std::string script = "wait 4\ntap 20\nwait 2\ntap KeyAButton\nwait 0.3\ntap GirilenDeger\ntype Ocean\nkey enter\n"
                         "wait 2\ndump "
        + (dir / "edited.txt").string() + "\ntap GeriButton\nwait 1\ntap 20\nwait 3\ndump "
        + (dir / "again.txt").string() + "\n";
    ASSERT_EQ(walk.run(script, { "--editor", "--maintainer-token-file", token.string() }), 0) << walk.log();
    EXPECT_EQ(walk.log().find("was not stored"), std::string::npos) << walk.log();
    for (char const* name : { "edited.txt", "again.txt" }) {
        auto nodes = read_dump(dir / name);
        DumpNode const* chip = find_active(nodes, "KeyA");
        ASSERT_TRUE(chip) << name;
        EXPECT_EQ(chip->text, "Ocean") << name;
    }
}

// Offline with the saved pictures: the offline bar sits above the viewer's Wallpaper, Save and
// Share buttons, not over them.
TEST_F(AppWalkTest, TheOfflineBarLeavesTheViewersButtonsClear)
{
    ASSERT_EQ(walk.run("wait 4\n"), 0) << walk.log();
    walk.server().stop();
    ASSERT_EQ(walk.run("wait 4\ntap 20\nwait 1.5\ndump " + (dir / "viewer.txt").string() + "\nscreenshot "
                       + (dir / "viewer.png").string() + "\n"),
              0)
        << walk.log();
    auto nodes = read_dump(dir / "viewer.txt");
    DumpNode const* bar = find_active(nodes, "OfflineBar");
    ASSERT_TRUE(bar) << "no offline bar";
    for (char const* name : { "WallpaperButton", "SaveButton", "ShareButton" }) {
        DumpNode const* b = find_active(nodes, name);
        ASSERT_TRUE(b) << name;
        bool const overlaps
            = b->x < bar->x + bar->w && bar->x < b->x + b->w && b->y < bar->y + bar->h && bar->y < b->y + b->h;
        EXPECT_FALSE(overlaps) << "the offline bar covers " << name;
    }
}

// The rotation row against a systemctl that first works, then fails: the failed change leaves the
// units as they were and the mark on what runs; the timer counts from when it comes on.
TEST_F(AppWalkTest, AFailedRotationChangeLeavesTheUnitsAndTheMarkAsTheyWere)
{
    services::testing::StandInPrograms programs(dir / "bin");
    programs.add_systemctl();
    char const* path = std::getenv("PATH");
    walk.env_overrides["PATH"] = programs.path() + ":" + (path ? path : "/usr/bin:/bin");
    auto choose = [&](char const* button, char const* outcome, char const* name) {
        return "wait 3\ntap OtherAppsButton\nwait 0.5\ntap " + std::string(button) + "\nwait-log " + outcome
            + "\nwait 0.5\ndump " + (dir / name).string() + "\n";
    };
    ASSERT_EQ(walk.run(choose("Rotate3hButton", "Wallpaper changes every 3 h", "on.txt")), 0) << walk.log();
    fs::path const timer = dir / "config" / "systemd" / "user" / "lumora-rotate.timer";
    std::string const running = dir.read("config/systemd/user/lumora-rotate.timer");
    EXPECT_NE(running.find("\nOnActiveSec=3h\n"), std::string::npos) << running;

    programs.add_systemctl(1);
    ASSERT_EQ(walk.run(choose("Rotate1hButton", "Wallpaper rotation not turned on", "failed.txt")), 0) << walk.log();
    EXPECT_EQ(dir.read("config/systemd/user/lumora-rotate.timer"), running) << "the failed change rewrote the timer";
    auto nodes = read_dump(dir / "failed.txt");
    EXPECT_TRUE(find_active(nodes, "Rotate3hButtonMark")) << "the mark left what runs";
    EXPECT_FALSE(find_active(nodes, "Rotate1hButtonMark"));
}

// Under openbox at 1366x768 the first placement comes before the frame is known: once openbox has
// framed the window it is fitted again, so the whole frame, title bar to bottom edge, is on screen.
TEST_F(AppWalkTest, TheFirstPlacementMakesRoomForTheWindowManagersFrame)
{
    std::string why;
    if (!walk.windowed_with_manager(1366, 768, why))
        GTEST_SKIP() << "needs Xvfb and openbox: " << why;
    auto app = walk.start("wait 3\ndump " + (dir / "ready.txt").string() + "\nwait 3\n");
    ASSERT_TRUE(app);
    ASSERT_TRUE(AppWalk::wait_for_file(dir / "ready.txt", 60s)) << walk.log();
    auto framed = framed_rect_of(walk.display(), app->pid(), why);
    ASSERT_TRUE(framed) << why;
    EXPECT_GE(framed->y, 0);
    EXPECT_LE(framed->y + framed->h, 768)
        << "the bottom " << framed->y + framed->h - 768 << " px of the window are off the screen\n"
        << walk.log();
    EXPECT_GT(framed->h, 700) << "the window is not as tall as the screen allows";
    auto status = app->wait(60s);
    EXPECT_TRUE(status && *status == 0) << walk.log();
}

// The mouse over a button draws it lighter (and nothing else changes); moved away, it is drawn as
// before.
TEST_F(AppWalkTest, AButtonUnderTheMouseShowsItsHoverState)
{
    if (!walk.windowed())
        GTEST_SKIP() << "needs an X server for a real mouse";
    auto app = walk.start("wait 3\ndump " + (dir / "ready.txt").string() + "\nwait 2\nscreenshot "
                          + (dir / "over.png").string() + "\nwait 2\nscreenshot " + (dir / "away.png").string() + "\n");
    ASSERT_TRUE(app);
    ASSERT_TRUE(AppWalk::wait_for_file(dir / "ready.txt", 60s)) << walk.log();
    std::this_thread::sleep_for(200ms); // the dump is written whole
    auto nodes = read_dump(dir / "ready.txt");
    DumpNode const* button = find_active(nodes, "SearchButton");
    DumpNode const* title = find_active(nodes, "OyunAdiTxt");
    ASSERT_TRUE(button && title);
    std::string why;
    ASSERT_TRUE(move_pointer_into(walk.display(), app->pid(), static_cast<int>(button->x + button->w / 2),
                                  static_cast<int>(button->y + button->h / 2), why))
        << why;
    ASSERT_TRUE(AppWalk::wait_for_file(dir / "over.png", 30s)) << walk.log();
    ASSERT_TRUE(move_pointer_into(walk.display(), app->pid(), static_cast<int>(title->x + 10),
                                  static_cast<int>(title->y + title->h / 2), why))
        << why;
    auto status = app->wait(60s);
    ASSERT_TRUE(status && *status == 0) << walk.log();

    auto over = store::read_file(dir / "over.png");
    auto away = store::read_file(dir / "away.png");
    ASSERT_TRUE(over && away);
    auto decode = [](std::string const& bytes) {
        return gfx::decode_image({ reinterpret_cast<std::uint8_t const*>(bytes.data()), bytes.size() });
    };
    auto a = decode(*over), b = decode(*away);
    ASSERT_TRUE(a && b);
    auto brightness = [](gfx::Image const& image, DumpNode const& n) {
        double sum = 0;
        int count = 0;
        for (int y = static_cast<int>(n.y + 4); y < static_cast<int>(n.y + n.h - 4); ++y) {
            for (int x = static_cast<int>(n.x + 4); x < static_cast<int>(n.x + n.w - 4); ++x) {
                auto const* p = image.pixel(x, y);
                sum += p[0] + p[1] + p[2];
                ++count;
            }
        }
        return sum / std::max(1, count);
    };
    EXPECT_GT(brightness(*a, *button), brightness(*b, *button) + 10) << "the button under the mouse looks the same";
    EXPECT_NEAR(brightness(*a, *title), brightness(*b, *title), 1) << "more than the button changed";
}

// Browsing the saved pictures offline: each category counts the saved pictures of its keyword, not
// every picture of the catalog.
TEST_F(AppWalkTest, OfflineTheCategoriesCountOnlyTheSavedPictures)
{
    // Enough pictures that keywords make categories.
    std::string why;
    ASSERT_TRUE(walk.reseed(120, why)) << why;
    ASSERT_EQ(walk.run("wait 4\n"), 0) << walk.log();
    // Saved: what the first run's disk cache holds a thumbnail of.
    std::set<int> saved;
    {
        store::DiskCache cache(store::DiskCache::folder_in(dir / "cache"), std::uint64_t { 500 } * 1024 * 1024);
        for (int id = 1; id <= 120; ++id) {
            if (cache.contains(walk.server().url() + "WallpaperPhotos/LumoraPhotos/PhoneSmall/LumoraFullSmall%20("
                               + std::to_string(id) + ").jpg"))
                saved.insert(id);
        }
    }
    ASSERT_FALSE(saved.empty());
    auto catalog = json::Document::parse(walk.fetch("WallpaperPhotos/LumoraPhotos/Phone.json"));
    ASSERT_TRUE(catalog);
    std::map<std::string, int> expected;
    for (std::size_t i = 0; i < catalog->root().size(); ++i) {
        json::Value record = catalog->root().at(i);
        if (!saved.contains(static_cast<int>(*record.member("ID")->int32())))
            continue;
        for (char const* key : { "KeyA", "KeyB", "KeyC" })
            ++expected[record.member(key)->text_form()];
    }
    walk.server().stop();
    ASSERT_EQ(walk.run("wait 4\ntap CategoryButton\nwait 2\ndump " + (dir / "categories.txt").string() + "\n"), 0)
        << walk.log();
    auto nodes = read_dump(dir / "categories.txt");
    int checked = 0;
    for (std::size_t i = 0; i + 1 < nodes.size(); ++i) {
        if (!nodes[i].active || nodes[i].name != "Title" || nodes[i + 1].name != "Count" || !nodes[i + 1].active)
            continue;
        std::string const title = nodes[i].text, count = nodes[i + 1].text;
        if (title == "All Wallpapers" || !title.ends_with(" Wallpapers"))
            continue;
        std::string const keyword = title.substr(0, title.size() - 11);
        EXPECT_EQ(count, std::to_string(expected[keyword]) + " Wallpapers") << keyword;
        ++checked;
    }
    EXPECT_GT(checked, 0) << "no category tile shown";
}

}
