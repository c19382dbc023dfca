// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "StandInPortal.h"

#include "platform/core/Log.h"
#include "platform/gfx/Codec.h"
#include "platform/services/wallpaper/DesktopWallpaper.h"
#include "support/services/StandInPrograms.h"
#include "platform/store/Files.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <set>

namespace lumora::services {
namespace {

using lumora::testing::ScopedEnv;
using lumora::testing::TempDir;
using services::testing::StandInPortal;
using services::testing::StandInPrograms;

// Makes a flat 6 by 4 picture, a width that the portal test looks for again after decoding. Tests
// that need two sets to share one picture keep the returned reference instead of calling this
// twice.
gfx::TextureRef picture(bool readable = true)
{
    return gfx::make_texture(gfx::Image::filled(6, 4, 200, 40, 10), readable, "picture");
}

// The log is one instance for the whole process, so this gives every wallpaper line since it was
// last cleared, in order. Fixture clears it when built, which makes the result the lines of that
// fixture alone.
std::vector<std::string> wallpaper_lines()
{
    std::vector<std::string> lines;
    for (auto const& line : Log::instance().lines()) {
        if (line.starts_with("wallpaper "))
            lines.push_back(line);
    }
    return lines;
}

// A wallpaper service on a temporary data folder, with stand-in programs alone on PATH and a
// chosen desktop session; the portal is a stand-in on a private bus, or no bus at all.
struct Fixture {
    // The order of the members is the order of their construction: the programs need the folder,
    // PATH needs the programs, and the wallpaper service needs nearly all of the rest. Several
    // callables hold this, so a Fixture cannot be moved or copied without leaving them pointing at
    // the old object.
    TempDir dir;
    StandInPrograms programs { dir / "bin" };
    ScopedEnv path { "PATH", programs.path() };
    DesktopSession session;
    // The clock given to the portal. It stands still unless a test moves it, so waiting in real
    // time does not age a request by this clock.
    double now = 0;
    gfx::RenderTargets targets;
    DesktopPortal portal { [this] { return now; } };
    ProcessLauncher launcher;
    NoticeBoard notices;
    std::filesystem::path data = dir / "data";
    // The portal's backends as Debian installs GNOME's: its Wallpaper backend is meant for GNOME alone.
    std::filesystem::path portals = dir / "portals";
    // The session is read through a callable, so a test may assign it after the fixture is built
    // and before it calls set. The data folder is not created here; writing the first picture has
    // to make it.
    DesktopWallpaper wallpaper { data / "wallpapers",
                                 targets,
                                 portal,
                                 launcher,
                                 notices,
                                 [this] { return session; },
                                 [this] {
                                     // The backends are built anew at each call from the portals
                                     // folder, with no configuration folders. A .portal file that
                                     // a test adds after construction can therefore still count,
                                     // as the KDE row of the portal test needs.
                                     return PortalBackends({ { portals }, {} });
                                 } };

    explicit Fixture(std::string bus = "unix:path=/nonexistent/lumora-test-bus")
    {
        dir.write("portals/gnome.portal",
                  "[portal]\nDBusName=org.freedesktop.impl.portal.desktop.gnome\n"
                  "Interfaces=org.freedesktop.impl.portal.FileChooser;org.freedesktop.impl.portal.Wallpaper;\n"
                  "UseIn=gnome\n");
        portal.set_bus_address(std::move(bus));
        // All four programs are present by default, so a test that expects one to run also shows
        // that the others were available and not chosen. Adding a name again later gives it
        // another exit status or message.
        for (char const* name : { "gsettings", "plasma-apply-wallpaperimage", "swaymsg", "feh" })
            programs.add(name);
        Log::instance().clear();
    }

    // Lets the portal and the programs finish.
    void settle()
    {
        // The limit uses the real clock, not now, so a request that gets no answer ends the wait
        // after ten seconds instead of hanging the test run. The checks that follow then fail on
        // what is absent.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        do {
            // The body runs at least once before the counts are read, so a set that has started
            // nothing yet gets its turn. Each round goes through the service, the portal and the
            // launcher, because a portal that is missing can lead to a program being started.
            wallpaper.poll();
            portal.poll(std::chrono::milliseconds(20));
            launcher.poll(std::chrono::milliseconds(20));
        } while ((portal.pending() > 0 || launcher.running() > 0) && std::chrono::steady_clock::now() < until);
        // The last round may have delivered an answer after the service had its turn, so it gets
        // one more.
        wallpaper.poll();
    }

    std::filesystem::path file(std::string const& name) const { return data / "wallpapers" / name; }
};

// One row of the fallback table: a session and a target go in; the log line, the program calls and
// the notice are what must come out. The log field is only the line that follows the portal's own
// line, which the test works out itself.
struct FallbackCase {
    char const* name;
    DesktopSession session;
    WallpaperTarget target;
    std::string log;
    std::string program;            // the one program expected to run ("" for none)
    std::vector<std::string> calls; // its recorded calls, "@" standing for the picture's path
    std::string notice;             // "" for none
};

// The search goes on behind the inserted path, so an "@" inside the path is not replaced again and
// the loop ends. With "[@]" and "/a@b" the mark at 1 is replaced, and the next search starts at 1
// + 4 = 5, on the closing bracket, and finds nothing.
std::string with_path(std::string text, std::string const& path)
{
    for (auto at = text.find('@'); at != std::string::npos; at = text.find('@', at + path.size()))
        text.replace(at, 1, path);
    return text;
}

TEST(DesktopWallpaper, WithoutAPortalEachDesktopGetsItsOwnProgram)
{
    // The fields in order are the desktop's name, the sway socket, the session type, the X display
    // and the Wayland display. The name can be a list with colons: "ubuntu:GNOME" must be taken as
    // GNOME.
    DesktopSession gnome { "ubuntu:GNOME", "", "wayland", "", "wayland-0" };
    DesktopSession kde { "KDE", "", "wayland", "", "wayland-0" };
    // The name is empty here, so the socket alone must be enough to recognise sway. Another test
    // gives the name "sway" without a socket, and swaymsg is expected there too.
    DesktopSession sway { "", "/run/user/1000/sway-ipc.sock", "wayland", "", "wayland-1" };
    DesktopSession x11 { "", "", "x11", ":0", "" };
    DesktopSession unknown { "Hyprland", "", "wayland", "", "wayland-1" };
    // Differs from the plain X11 session only in having a name. That is enough to rule out feh,
    // which is expected only where no desktop is named.
    DesktopSession named_x11 { "XFCE", "", "x11", ":0", "" };
    std::string no_lock = "this desktop has no lock-screen wallpaper setting";
    // The "@" is filled in by with_path once the case's fixture exists, because the temporary
    // folder is not known while the table is built.
    std::string by_hand = ". The picture is saved at @; set it from your desktop's settings.";
    std::string home = "Wallpaper set: home screen";
    FallbackCase cases[] = {
        { "gnome home",
          gnome,
          WallpaperTarget::System,
          "wallpaper background: gnome: ok",
          "gsettings",
          { "[set][org.gnome.desktop.background][picture-uri]['file://@']",
            "[set][org.gnome.desktop.background][picture-uri-dark]['file://@']" },
          home },
        { "gnome both",
          gnome,
          WallpaperTarget::Unspecified,
          "wallpaper both: gnome: ok",
          "gsettings",
          { "[set][org.gnome.desktop.background][picture-uri]['file://@']",
            "[set][org.gnome.desktop.background][picture-uri-dark]['file://@']" },
          "Wallpaper set: home and lock screens" },
        { "gnome lock",
          gnome,
          WallpaperTarget::Lock,
          "wallpaper lockscreen: gnome: not supported",
          "",
          {},
          "Could not set the lock screen: " + no_lock + by_hand },
        { "kde home",
          kde,
          WallpaperTarget::System,
          "wallpaper background: kde: ok",
          "plasma-apply-wallpaperimage",
          { "[@]" },
          home },
        { "kde lock",
          kde,
          WallpaperTarget::Lock,
          "wallpaper lockscreen: kde: not supported",
          "",
          {},
          "Could not set the lock screen: " + no_lock + by_hand },
        { "kde both",
          kde,
          WallpaperTarget::Unspecified,
          "wallpaper both: kde: ok (home screen only)",
          "plasma-apply-wallpaperimage",
          { "[@]" },
          "Wallpaper set, but the lock screen was not changed: " + no_lock },
        { "sway home",
          sway,
          WallpaperTarget::System,
          "wallpaper background: sway: ok",
          "swaymsg",
          { "[output][*][bg][\"@\"][fill]" },
          home },
        { "plain x11 home",
          x11,
          WallpaperTarget::System,
          "wallpaper background: feh: ok",
          "feh",
          { "[--bg-fill][@]" },
          home },
        { "unknown desktop",
          unknown,
          WallpaperTarget::System,
          "wallpaper background: desktop: not supported",
          "",
          {},
          "Could not set the wallpaper: this desktop has no wallpaper setting that Lumora knows" + by_hand },
        { "other x11 desktop",
          named_x11,
          WallpaperTarget::System,
          "wallpaper background: desktop: not supported",
          "",
          {},
          "Could not set the wallpaper: this desktop has no wallpaper setting that Lumora knows" + by_hand },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case gives an empty data folder, so the picture gets its plain
        // name without a number, and the log, notices and recorded calls hold nothing from earlier
        // rows.
        Fixture f;
        f.session = c.session;
        f.wallpaper.set(picture(), std::nullopt, false, c.target, {});
        f.settle();

        // portal_name gives the word used both in the file name and in the log: background,
        // lockscreen or both. The home-screen target thus becomes background.png.
        auto picture_file = f.file(std::string(portal_name(c.target)) + ".png");
        // The desktop keeps the file it was told about; one it could not take stays for the user
        // to set by hand, as the notice says.
        EXPECT_TRUE(std::filesystem::exists(picture_file));
        // The portal is asked only where its Wallpaper backend is the desktop's own (GNOME's here),
        // and GNOME's is not given the lock screen alone.
        std::string what = "wallpaper " + std::string(portal_name(c.target));
        // The desktop is tested before the target, so "kde lock" expects the line about a foreign
        // backend and only "gnome lock" the one about the lock screen. The remaining GNOME rows do
        // reach for the portal and fail at the absent bus.
        std::string const portal_line = c.session.kind() != DesktopKind::Gnome
            ? ": portal: not used (its Wallpaper backend gnome is not this desktop's)"
            : c.target == WallpaperTarget::Lock
            ? ": portal: not used (its backend gnome sets the desktop background whatever the target)"
            : ": portal: missing (no session bus (No such file or directory))";
        // Exactly two lines are expected, in this order: why the portal did not do it, then what
        // the desktop's own way came to.
        std::vector<std::string> expected_log { what + portal_line };
        expected_log.push_back(c.log);
        EXPECT_EQ(wallpaper_lines(), expected_log);
        // Every program is looked at, not just the expected one: for the other three the expected
        // list stays empty, so an extra call to any of them fails the case.
        for (char const* program : { "gsettings", "plasma-apply-wallpaperimage", "swaymsg", "feh" }) {
            std::vector<std::string> expected;
            if (c.program == program) {
                for (auto const& call : c.calls)
                    expected.push_back(with_path(call, picture_file.string()));
            }
            EXPECT_EQ(f.programs.calls(program), expected) << program;
        }
        std::vector<std::string> notices;
        if (!c.notice.empty())
            notices.push_back(with_path(c.notice, picture_file.string()));
        EXPECT_EQ(f.notices.shown(), notices);
    }
}

TEST(DesktopWallpaper, ProgramFailuresAreReportedButTheDarkVariantIsOptional)
{
    {
        // Each part has a scope of its own, so one fixture and its PATH are gone before the next
        // is built.
        Fixture f;
        f.session.current_desktop = "GNOME";
        f.programs.add("gsettings", 0, "No such key", "picture-uri-dark");
        f.wallpaper.set(picture(), std::nullopt, false, WallpaperTarget::System, {});
        f.settle();
        // Two calls mean that both the light and the dark picture key were tried. The set still
        // ends as ok, with the plain success notice and no word of the dark key.
        EXPECT_EQ(f.programs.calls("gsettings").size(), 2u);
        EXPECT_EQ(wallpaper_lines().back(), "wallpaper background: gnome: ok");
        EXPECT_EQ(f.notices.shown(), (std::vector<std::string> { "Wallpaper set: home screen" }));
    }
    {
        Fixture f;
        f.session.current_desktop = "KDE";
        f.programs.add("plasma-apply-wallpaperimage", 3, "no plasma shell");
        f.wallpaper.set(picture(), std::nullopt, false, WallpaperTarget::System, {});
        f.settle();
        EXPECT_EQ(wallpaper_lines().back(),
                  "wallpaper background: kde: failed (plasma-apply-wallpaperimage: exit status 3: no plasma shell)");
        ASSERT_EQ(f.notices.shown().size(), 1u);
        EXPECT_EQ(f.notices.shown()[0],
                  "Could not set the wallpaper: plasma-apply-wallpaperimage failed: exit status 3: no plasma shell. "
                  "The picture is saved at "
                      + f.file("background.png").string() + "; set it from your desktop's settings.");
    }
    {
        Fixture f;
        f.session.current_desktop = "GNOME";
        std::filesystem::remove(f.programs.folder() / "gsettings");
        f.wallpaper.set(picture(), std::nullopt, false, WallpaperTarget::System, {});
        f.settle();
        EXPECT_EQ(wallpaper_lines().back(), "wallpaper background: gnome: failed (gsettings not found on PATH)");
        // In words the user can act on, never the bare "not found on PATH".
        EXPECT_EQ(f.notices.shown(),
                  (std::vector<std::string> { "No wallpaper tool found for this desktop. The picture is saved at "
                                              + f.file("background.png").string()
                                              + "; install gsettings or set it from your desktop's settings." }));
    }
}

// Takes an error code so that a missing folder gives an empty list and no exception. The names are
// sorted because directory order is not fixed; "-" sorts before ".", so background-2.png comes
// ahead of background.png, and the expected lists must be written that way.
std::vector<std::string> folder_names(std::filesystem::path const& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (auto const& entry : std::filesystem::directory_iterator(folder, ec))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The file the desktop was last told about stays until a later set of its kind has succeeded;
// only then does the older one go. A set that failed or is not supported never takes it away (its
// own file stays beside it, for the user to set by hand as the notice says); a cancelled one
// leaves the folder as it was. The crop view and the chooser keep files of their own.
TEST(DesktopWallpaper, TheFileTheDesktopShowsStaysUntilANewOneIsTaken)
{
    // Chooses which of the service's three entry points is called. Each keeps files under a name
    // of its own: background, crop or chooser.
    enum class Action { Home, Crop, Chooser };
    struct Case {
        char const* name;
        char const* desktop;
        StandInPortal::Answer portal; // Never: no portal at all
        char const* failing_program;  // exits 1 ("" for none)
        Action action;
        // The files in the folder before the call and after it has settled. The second list is
        // compared with folder_names as it stands, so it must be in sorted order.
        std::vector<std::string> before, after;
        char const* log;
    } const cases[] = {
        { "gnome home set",
          "GNOME",
          StandInPortal::Answer::Never,
          "",
          Action::Home,
          { "background.png" },
          { "background-2.png" },
          "wallpaper background: gnome: ok" },
        { "kde program fails",
          "KDE",
          StandInPortal::Answer::Never,
          "plasma-apply-wallpaperimage",
          Action::Home,
          { "background.png" },
          { "background-2.png", "background.png" },
          "wallpaper background: kde: failed (plasma-apply-wallpaperimage: exit status 1)" },
        { "cancelled in the portal",
          "GNOME",
          StandInPortal::Answer::Cancel,
          "",
          Action::Home,
          { "background.png" },
          { "background.png" },
          "wallpaper background: portal: cancelled" },
        { "not supported",
          "Hyprland",
          StandInPortal::Answer::Never,
          "",
          Action::Home,
          { "background.png" },
          { "background-2.png", "background.png" },
          "wallpaper background: desktop: not supported" },
        { "chooser without a portal after a crop",
          "GNOME",
          StandInPortal::Answer::Never,
          "",
          Action::Chooser,
          { "crop.png" },
          { "chooser.png", "crop.png" },
          "wallpaper chooser: gnome: not supported" },
        { "crop view",
          "GNOME",
          StandInPortal::Answer::Never,
          "",
          Action::Crop,
          { "background.png", "crop.png" },
          { "background.png", "crop-2.png" },
          "wallpaper crop: gnome: ok" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared ahead of the fixture so that it outlives the fixture's portal connection, and
        // optional because most rows run without a bus.
        std::optional<StandInPortal> stand_in;
        if (c.portal != StandInPortal::Answer::Never) {
            // The set is spelled out with its type because emplace cannot deduce one from a bare
            // braced list.
            stand_in.emplace(std::set<std::string> { "org.freedesktop.portal.Wallpaper" }, c.portal);
            ASSERT_TRUE(stand_in->ready());
        }
        Fixture f(stand_in ? stand_in->address() : "unix:path=/nonexistent/lumora-test-bus");
        f.session.current_desktop = c.desktop;
        if (*c.failing_program)
            f.programs.add(c.failing_program, 1);
        // These files are put there by hand, so the service has to find them in the folder and
        // cannot rely on remembering its own writes. Only their names matter; the content is not a
        // real picture.
        for (auto const& name : c.before)
            f.dir.write("data/wallpapers/" + name, "an earlier picture");
        switch (c.action) {
        case Action::Home: f.wallpaper.set(picture(), std::nullopt, false, WallpaperTarget::System, {}); break;
        case Action::Crop:
            // The target is Unspecified, yet the log and the file say crop and not both: the kind
            // comes from the method called, not from the target.
            f.wallpaper.set_cropped(picture(), std::nullopt, true, WallpaperTarget::Unspecified, {});
            break;
        case Action::Chooser:
            f.wallpaper.open_chooser(picture(), std::nullopt, true, WallpaperTarget::Unspecified, {});
            break;
        }
        f.settle();
        EXPECT_EQ(wallpaper_lines().back(), c.log);
        // In the first row background.png exists, so the new picture becomes background-2.png, and
        // the old one goes once gsettings has succeeded. In the KDE row the program fails and both
        // remain.
        EXPECT_EQ(folder_names(f.data / "wallpapers"), c.after);
    }
}

// Sets of one kind under way side by side: whichever the desktop took last is the one kept.
TEST(DesktopWallpaper, ASetStillUnderWayKeepsItsFile)
{
    TempDir dir;
    // Works on the file keeper directly, so the test decides in which order the sets end, with no
    // desktop or program involved.
    WallpaperFiles files(dir / "wallpapers");
    std::vector<std::uint8_t> const png { 1, 2, 3 };
    // Two writes with no result in between: the first takes background.png and the second, finding
    // that name in use, background-2.png.
    auto first = files.write("background", png);
    auto second = files.write("background", png);
    ASSERT_TRUE(first && second);
    // The second set ends first. The file of the first is older but still under way, so it must
    // not be cleared away as outdated.
    files.taken(*second);
    EXPECT_EQ(folder_names(files.folder()), (std::vector<std::string> { "background-2.png", "background.png" }));
    // The first set ends last, so the desktop now shows background.png, and background-2.png goes
    // although it was written later. The order of taking decides, not the order of writing.
    files.taken(*first);
    EXPECT_EQ(folder_names(files.folder()), (std::vector<std::string> { "background.png" }));
    auto third = files.write("background", png);
    ASSERT_TRUE(third);
    // The third write used the freed name background-2.png. Not being taken removes that file
    // alone and leaves the one the desktop shows.
    files.not_taken(*third);
    EXPECT_EQ(folder_names(files.folder()), (std::vector<std::string> { "background.png" }));
    // One left to the user to set by hand stays until the desktop takes a newer picture.
    auto offered = files.write("background", png);
    ASSERT_TRUE(offered);
    files.offered(*offered);
    EXPECT_EQ(folder_names(files.folder()), (std::vector<std::string> { "background-2.png", "background.png" }));
    auto newest = files.write("background", png);
    ASSERT_TRUE(newest);
    // Both background.png, which is shown, and background-2.png, which was offered, are in use, so
    // the newest became background-3.png. Taking it removes the two others in one go.
    files.taken(*newest);
    EXPECT_EQ(folder_names(files.folder()), (std::vector<std::string> { "background-3.png" }));
}

// GNOME shows the desktop background on its lock screen: "both" (the lock screen, then the home
// screen, with one picture) is one set there, and the user is told both screens have it.
TEST(DesktopWallpaper, OnGnomeBothScreensComeFromTheBackground)
{
    Fixture f;
    f.session.current_desktop = "GNOME";
    // One texture goes to both calls, as a set for both screens does. Nothing is polled between
    // the calls, so the second arrives while the first is still waiting for it.
    auto both = picture();
    f.wallpaper.set(both, std::nullopt, true, WallpaperTarget::Lock, {});
    f.wallpaper.set(both, std::nullopt, false, WallpaperTarget::System, {});
    f.settle();
    auto lines = wallpaper_lines();
    // Searched for anywhere in the log, because the lines about the portal stand there as well and
    // this one need not be last.
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "wallpaper lockscreen: gnome: with the background (the lock screen shows it)"),
              lines.end());
    EXPECT_EQ(lines.back(), "wallpaper background: gnome: ok");
    EXPECT_EQ(
        f.notices.shown(),
        (std::vector<std::string> {
            "Wallpaper set for the home and lock screens (GNOME shows the desktop background on its lock screen)" }));
    // The lock-screen half leaves no lockscreen.png behind, and the two gsettings calls are the
    // light and dark keys of a single set, not one call for each screen.
    EXPECT_EQ(folder_names(f.data / "wallpapers"), (std::vector<std::string> { "background.png" }));
    EXPECT_EQ(f.programs.calls("gsettings").size(), 2u);

    // The lock screen alone is still not something GNOME has.
    f.notices.clear();
    // The same target and flag as in the pair above, but no home-screen set follows, so settling
    // must end it as not supported. The log is not cleared here, which is why only its last line
    // is read.
    f.wallpaper.set(picture(), std::nullopt, true, WallpaperTarget::Lock, {});
    f.settle();
    EXPECT_EQ(wallpaper_lines().back(), "wallpaper lockscreen: gnome: not supported");
    ASSERT_EQ(f.notices.shown().size(), 1u);
    EXPECT_TRUE(f.notices.shown()[0].starts_with(
        "Could not set the lock screen: this desktop has no lock-screen wallpaper setting"))
        << f.notices.shown()[0];
}

// The newest picture of a set, read through a render target although the texture was not readable.
TEST(DesktopWallpaper, AnUnreadableTextureIsWrittenThroughARenderTarget)
{
    Fixture f;
    f.session.current_desktop = "KDE";
    // The false passed to make_texture makes the texture unreadable. Every colour channel is 9, so
    // checking the first byte of the decoded picture is enough to show that real pixels arrived
    // and not an empty target.
    f.wallpaper.set(gfx::make_texture(gfx::Image::filled(2, 2, 9, 9, 9), false), std::nullopt, false,
                    WallpaperTarget::System, {});
    f.settle();
    auto bytes = store::read_file(f.file("background.png"));
    ASSERT_TRUE(bytes);
    auto image = gfx::decode_png({ reinterpret_cast<std::uint8_t const*>(bytes->data()), bytes->size() });
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 2);
    EXPECT_EQ(image->rgba[0], 9);
    EXPECT_EQ(f.programs.calls("plasma-apply-wallpaperimage").back(), "[" + f.file("background.png").string() + "]");
}

TEST(DesktopWallpaper, SwayGetsTheFileNameQuotedBecauseItParsesItAgain)
{
    TempDir place;
    Fixture f;
    f.session.sway_socket = "/run/sway.sock";
    // A second service, whose folder name holds quotes and a backslash, shares the fixture's
    // portal, launcher and notices. settle polls the fixture's own service and not this one; the
    // set moves on through the shared portal and launcher.
    DesktopWallpaper odd { place / "my \"pics\" \\ here" / "wallpapers",
                           f.targets,
                           f.portal,
                           f.launcher,
                           f.notices,
                           [&] { return f.session; } };
    odd.set(picture(), std::nullopt, false, WallpaperTarget::System, {});
    f.settle();
    std::string file = (place / "my \"pics\" \\ here" / "wallpapers" / "background.png").string();
    std::string quoted = "\"" + place.path().string() + "/my \\\"pics\\\" \\\\ here/wallpapers/background.png\"";
    EXPECT_EQ(f.programs.calls("swaymsg"), (std::vector<std::string> { "[output][*][bg][" + quoted + "][fill]" }));
    // The escaping belongs to the command only; on disk the file has its plain name.
    EXPECT_TRUE(std::filesystem::exists(file));
}

TEST(DesktopWallpaper, TheFileAddressIsPercentEncoded)
{
    // The slashes stay, while a space becomes %20, the two UTF-8 bytes of ş become %C5%9F and the
    // percent sign itself %25. The apostrophe has to become %27 because gsettings gets the address
    // between single quotes, and a bare one would end the value early.
    EXPECT_EQ(WallpaperCommands::file_uri("/home/ay şe/it's 100%.png"),
              "file:///home/ay%20%C5%9Fe/it%27s%20100%25.png");
}

TEST(DesktopWallpaper, ThePortalGetsTheFileAndTheTargetAndNoProgramRuns)
{
    StandInPortal stand_in;
    ASSERT_TRUE(stand_in.ready());
    struct Case {
        char const* desktop;
        WallpaperTarget target;
        bool chooser;
        char const* set_on;
        char const* preview;
        char const* log;
    } cases[] = {
        { "GNOME", WallpaperTarget::System, false, "set-on=background", "show-preview=false",
          "wallpaper background: portal: ok" },
        // GNOME's backend is never given the lock screen alone (it would set the background).
        { "KDE", WallpaperTarget::Lock, false, "set-on=lockscreen", "show-preview=false",
          "wallpaper lockscreen: portal: ok" },
        { "GNOME", WallpaperTarget::Unspecified, false, "set-on=both", "show-preview=false",
          "wallpaper both: portal: ok" },
        { "GNOME", WallpaperTarget::Lock, true, "set-on=both", "show-preview=true", "wallpaper chooser: portal: ok" },
    };
    std::size_t seen = 0;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.log);
        Fixture f(stand_in.address());
        // Declares a Wallpaper backend meant for KDE. Without it the KDE row would find only
        // GNOME's backend and go to the desktop's program instead of the portal.
        f.dir.write("portals/kde.portal", "[portal]\nInterfaces=org.freedesktop.impl.portal.Wallpaper;\nUseIn=KDE\n");
        f.session.current_desktop = c.desktop;
        // In the chooser row the target is Lock, yet set-on=both and show-preview=true are
        // expected: the chooser does not pass the given target on.
        if (c.chooser)
            f.wallpaper.open_chooser(picture(), std::nullopt, true, c.target, {});
        else
            f.wallpaper.set(picture(), std::nullopt, false, c.target, {});
        f.settle();
        // A single line is expected, since a portal that did the work leaves no second attempt to
        // log.
        EXPECT_EQ(wallpaper_lines(), (std::vector<std::string> { c.log }));
        EXPECT_TRUE(f.programs.calls("gsettings").empty());
        auto calls = stand_in.calls();
        ASSERT_EQ(calls.size(), seen + 1);
        auto const& call = calls.back();
        seen = calls.size();
        EXPECT_EQ(call.interface, "org.freedesktop.portal.Wallpaper");
        EXPECT_EQ(call.method, "SetWallpaperFile");
        EXPECT_TRUE(call.has(c.set_on));
        EXPECT_TRUE(call.has(c.preview));
        // The portal receives the picture itself, not just a path. Decoding what arrived and
        // finding the width of 6 from picture() shows that the whole file came through.
        ASSERT_EQ(call.files.size(), 1u);
        auto decoded
            = gfx::decode_png({ reinterpret_cast<std::uint8_t const*>(call.files[0].data()), call.files[0].size() });
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->width, 6);
    }
}

// GNOME's portal backend sets the desktop background whatever the target: the lock screen alone is
// not given to it (the button says why), and the lock-screen set of a "both" waits for the
// home-screen set that follows, which then does both through the portal.
TEST(DesktopWallpaper, OnGnomeThePortalIsNotGivenTheLockScreenAlone)
{
    StandInPortal stand_in;
    ASSERT_TRUE(stand_in.ready());
    {
        Fixture f(stand_in.address());
        f.session.current_desktop = "GNOME";
        // why_not gives its answer without setting anything: a reason to show, or an empty string
        // when nothing stands in the way. The reason has the same words as the notice of a set
        // that fails for it.
        EXPECT_EQ(f.wallpaper.why_not(WallpaperTarget::Lock, false),
                  "this desktop has no lock-screen wallpaper setting");
        EXPECT_EQ(f.wallpaper.why_not(WallpaperTarget::System, false), "");
        EXPECT_EQ(f.wallpaper.why_not(WallpaperTarget::Lock, true), "");
        std::optional<WallpaperOutcome> outcome;
        f.wallpaper.set(picture(), std::nullopt, true, WallpaperTarget::Lock,
                        [&](WallpaperOutcome const& o) { outcome = o; });
        f.settle();
        // The outcome stays empty if the completion is never called, so this must hold before its
        // fields are read.
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->end, WallpaperEnd::NotSupported);
        // Neither way was tried: the portal got no call and no program ran. Both refusals are in
        // the log, the portal's first.
        EXPECT_TRUE(stand_in.calls().empty());
        EXPECT_TRUE(f.programs.calls("gsettings").empty());
        EXPECT_EQ(wallpaper_lines(),
                  (std::vector<std::string> {
                      "wallpaper lockscreen: portal: not used (its backend gnome sets the desktop background whatever "
                      "the target)",
                      "wallpaper lockscreen: gnome: not supported" }));
        ASSERT_EQ(f.notices.shown().size(), 1u);
        EXPECT_TRUE(f.notices.shown()[0].starts_with(
            "Could not set the lock screen: this desktop has no lock-screen wallpaper setting"))
            << f.notices.shown()[0];
    }
    {
        Fixture f(stand_in.address());
        f.session.current_desktop = "GNOME";
        auto both = picture();
        std::vector<WallpaperOutcome> outcomes;
        auto record = [&](WallpaperOutcome const& o) { outcomes.push_back(o); };
        f.wallpaper.set(both, std::nullopt, true, WallpaperTarget::Lock, record);
        f.wallpaper.set(both, std::nullopt, false, WallpaperTarget::System, record);
        f.settle();
        // The two sets become one portal call. It carries the home-screen target because it is
        // made by the second set; the first block made no calls, so the count starts from zero.
        ASSERT_EQ(stand_in.calls().size(), 1u);
        EXPECT_TRUE(stand_in.calls()[0].has("set-on=background"));
        // Each of the two sets gets its own completion, and both report success for the lock
        // screen as well. The notice is shown once for the pair.
        ASSERT_EQ(outcomes.size(), 2u);
        for (auto const& o : outcomes) {
            EXPECT_EQ(o.end, WallpaperEnd::Set);
            EXPECT_TRUE(o.lock_screen_too);
        }
        EXPECT_EQ(f.notices.shown(),
                  (std::vector<std::string> { "Wallpaper set for the home and lock screens (GNOME shows the desktop "
                                              "background on its lock screen)" }));
    }
}

TEST(DesktopWallpaper, ACancelIsFinalAndAnAnswerIsAwaitedAsLongAsTheRequestLives)
{
    {
        StandInPortal stand_in({ "org.freedesktop.portal.Wallpaper" }, StandInPortal::Answer::Cancel);
        ASSERT_TRUE(stand_in.ready());
        Fixture f(stand_in.address());
        f.session.current_desktop = "GNOME";
        f.wallpaper.set(picture(), std::nullopt, false, WallpaperTarget::System, {});
        f.settle();
        EXPECT_EQ(wallpaper_lines(), (std::vector<std::string> { "wallpaper background: portal: cancelled" }));
        // A missing portal leads to the desktop's program, but a cancel is the user's answer, so
        // gsettings must not set the picture after all.
        EXPECT_TRUE(f.programs.calls("gsettings").empty());
        EXPECT_EQ(f.notices.shown(), (std::vector<std::string> { "Could not set the wallpaper: it was cancelled" }));
    }
    {
        StandInPortal stand_in({ "org.freedesktop.portal.Wallpaper" }, StandInPortal::Answer::Never);
        ASSERT_TRUE(stand_in.ready());
        Fixture f(stand_in.address());
        f.session.current_desktop = "GNOME";
        f.wallpaper.set(picture(), std::nullopt, false, WallpaperTarget::System, {});
        // The call has been answered with a request object; the user may look at the desktop's
        // dialog for as long as they like, and the request waits for them.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Polls the portal directly, because settle would wait its full ten seconds for a request
        // that is meant to stay open. The loop ends as soon as the request object exists.
        while (f.portal.awaiting_answer() == 0 && std::chrono::steady_clock::now() < until)
            f.portal.poll(std::chrono::milliseconds(20));
        ASSERT_EQ(f.portal.awaiting_answer(), 1u);
        // Moves the portal's clock on by 86400, a whole day in seconds. Any time limit measured by
        // that clock would have run out by the next poll.
        f.now = 24 * 3600;
        f.portal.poll(std::chrono::milliseconds(50));
        EXPECT_EQ(f.portal.pending(), 1u);
        EXPECT_TRUE(wallpaper_lines().empty());
        EXPECT_TRUE(f.programs.calls("gsettings").empty());
    }
}

TEST(DesktopWallpaper, APortalWithoutTheWallpaperInterfaceFallsBack)
{
    StandInPortal stand_in({ "org.freedesktop.portal.OpenURI" });
    ASSERT_TRUE(stand_in.ready());
    Fixture f(stand_in.address());
    f.session.current_desktop = "GNOME";
    // Both requests are started before anything is polled, so they are under way together and each
    // must find its own way past the missing interface.
    f.wallpaper.set(picture(), std::nullopt, false, WallpaperTarget::System, {});
    f.wallpaper.open_chooser(picture(), std::nullopt, true, WallpaperTarget::Unspecified, {});
    f.settle();
    // The two requests complete on their own time; each one's lines come in its own order.
    auto of = [](std::string const& prefix) {
        // Picks one request's lines out of the shared log, so the checks hold however the two are
        // interleaved.
        std::vector<std::string> out;
        for (auto const& line : wallpaper_lines()) {
            if (line.starts_with(prefix))
                out.push_back(line);
        }
        return out;
    };
    auto background = of("wallpaper background: ");
    auto chooser = of("wallpaper chooser: ");
    ASSERT_EQ(background.size(), 2u);
    ASSERT_EQ(chooser.size(), 2u);
    // Only the beginning is compared, since the rest of the text after "No such interface" is the
    // bus's own wording.
    EXPECT_TRUE(background[0].starts_with("wallpaper background: portal: missing (No such interface"));
    EXPECT_EQ(background[1], "wallpaper background: gnome: ok");
    // The chooser has no program to fall back on.
    EXPECT_TRUE(chooser[0].starts_with("wallpaper chooser: portal: missing (No such interface"));
    EXPECT_EQ(chooser[1], "wallpaper chooser: gnome: not supported");
    // The two calls are the light and dark keys of the background set; the chooser added none.
    EXPECT_EQ(f.programs.calls("gsettings").size(), 2u);
}

// With GNOME's backend installed the portal answers "done" on any desktop, after writing GNOME's
// settings, while the desktop's own background stays as it was: only the desktop whose backend it
// is goes through the portal; the others get their own program, and the chooser, which only a
// portal has, is not offered to them.
TEST(DesktopWallpaper, ThePortalIsAskedOnlyWhereItsBackendIsTheDesktopsOwn)
{
    StandInPortal stand_in({ "org.freedesktop.portal.Wallpaper" });
    ASSERT_TRUE(stand_in.ready());
    struct Case {
        char const* desktop;
        char const* sway_socket;
        char const* session_type;
        char const* program;       // "" when the portal does it
        std::string backends_conf; // a portals.conf of the desktop, "" for none
    } const cases[] = {
        { "GNOME", "", "wayland", "", "" },
        { "ubuntu:GNOME", "", "wayland", "", "" },
        { "KDE", "", "wayland", "plasma-apply-wallpaperimage", "" },
        { "sway", "/run/sway.sock", "wayland", "swaymsg", "" },
        { "", "", "x11", "feh", "" },
        // A desktop's own configuration may name GNOME's backend for itself, or none at all.
        { "KDE", "", "wayland", "", "[preferred]\ndefault=kde;gnome;\n" },
        { "GNOME", "", "wayland", "gsettings",
          "[preferred]\ndefault=gnome;\norg.freedesktop.impl.portal.Wallpaper=none\n" },
    };
    std::size_t asked = 0;
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string(c.desktop) + " " + c.backends_conf);
        Fixture f(stand_in.address());
        f.session = { c.desktop, c.sway_socket, c.session_type, ":0", "" };
        std::filesystem::path configs = f.dir / "configs";
        if (!c.backends_conf.empty()) {
            // The file is named after the first desktop in the list, in lower case, so KDE gives
            // kde-portals.conf. Without a colon find returns npos, and substr then takes the whole
            // name.
            std::string first = std::string(c.desktop).substr(0, std::string(c.desktop).find(':'));
            for (char& ch : first)
                ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            // The GNOME row turns its Wallpaper backend off in this file and so must fall to
            // gsettings; the KDE row lists gnome as a second choice and so must use the portal.
            f.dir.write("configs/" + first + "-portals.conf", c.backends_conf);
        }
        // The fixture's own service knows no configuration folder, so each row builds one that
        // does. Its callables refer to f and configs, which are declared earlier and therefore
        // outlive it.
        DesktopWallpaper wallpaper { f.data / "wallpapers",
                                     f.targets,
                                     f.portal,
                                     f.launcher,
                                     f.notices,
                                     [&] { return f.session; },
                                     [&] {
                                         return PortalBackends({ { f.portals }, { configs } });
                                     } };
        std::optional<WallpaperOutcome> outcome;
        wallpaper.set(picture(), std::nullopt, false, WallpaperTarget::System,
                      [&](WallpaperOutcome const& o) { outcome = o; });
        f.settle();
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->end, WallpaperEnd::Set);
        // The outcome names the way taken: "portal", or the word for the desktop kind when a
        // program did it.
        EXPECT_EQ(outcome->way, *c.program ? to_string(f.session.kind()) : std::string("portal"));
        asked += *c.program ? 0 : 1;
        EXPECT_EQ(stand_in.calls().size(), asked);
        if (*c.program) {
            // gsettings runs once for each of its two picture keys, while the other programs set
            // the picture in one call.
            EXPECT_EQ(f.programs.calls(c.program).size(), std::string(c.program) == "gsettings" ? 2u : 1u);
        }
    }
    Fixture f(stand_in.address());
    f.session = { "KDE", "", "wayland", "", "wayland-0" };
    std::optional<WallpaperOutcome> outcome;
    f.wallpaper.open_chooser(picture(), std::nullopt, true, WallpaperTarget::Unspecified,
                             [&](WallpaperOutcome const& o) { outcome = o; });
    f.settle();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->end, WallpaperEnd::NotSupported);
    // Still the total from the loop: on KDE the chooser must not reach the portal, even though it
    // has no program to turn to instead.
    EXPECT_EQ(stand_in.calls().size(), asked);
}

// Every set ends in one value, told to the completion given with it, and the notice is its words.
TEST(DesktopWallpaper, EverySetEndsInAnOutcomeAndItsNotice)
{
    struct Case {
        char const* name;
        StandInPortal::Answer portal; // Never: no portal
        char const* desktop;
        WallpaperTarget target;
        WallpaperEnd end;
        WallpaperFault::Kind fault;
        std::string notice; // "@" for the picture's path
    } const cases[] = {
        { "set", StandInPortal::Answer::Success, "GNOME", WallpaperTarget::System, WallpaperEnd::Set,
          WallpaperFault::Kind::None, "Wallpaper set: home screen" },
        { "cancelled", StandInPortal::Answer::Cancel, "GNOME", WallpaperTarget::System, WallpaperEnd::Cancelled,
          WallpaperFault::Kind::Cancelled, "Could not set the wallpaper: it was cancelled" },
        { "refused", StandInPortal::Answer::Refuse, "GNOME", WallpaperTarget::System, WallpaperEnd::Refused,
          WallpaperFault::Kind::DesktopRefused,
          "Could not set the wallpaper: the desktop refused (ended without doing it). The picture is saved at @; set "
          "it from your desktop's settings." },
        { "a stored refusal", StandInPortal::Answer::StoredRefusal, "GNOME", WallpaperTarget::Unspecified,
          WallpaperEnd::Refused, WallpaperFault::Kind::StoredRefusal,
          "Could not set the wallpapers: setting backgrounds was denied before, and the desktop portal keeps that "
          "answer. It is kept in the portal's permission store (table \"wallpaper\"); to be asked again, remove it: "
          "flatpak permission-remove wallpaper wallpaper. The picture is saved at @; set it from your desktop's "
          "settings." },
        { "not supported", StandInPortal::Answer::Never, "KDE", WallpaperTarget::Lock, WallpaperEnd::NotSupported,
          WallpaperFault::Kind::NotSupported,
          "Could not set the lock screen: this desktop has no lock-screen wallpaper setting. The picture is saved at "
          "@; set it from your desktop's settings." },
        { "failed", StandInPortal::Answer::Never, "sway", WallpaperTarget::System, WallpaperEnd::Failed,
          WallpaperFault::Kind::ProgramFailed,
          "Could not set the wallpaper: swaymsg failed: exit status 1. The picture is saved at @; set it from your "
          "desktop's settings." },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<StandInPortal> stand_in;
        if (c.portal != StandInPortal::Answer::Never) {
            stand_in.emplace(std::set<std::string> { "org.freedesktop.portal.Wallpaper" }, c.portal);
            ASSERT_TRUE(stand_in->ready());
        }
        Fixture f(stand_in ? stand_in->address() : "unix:path=/nonexistent/lumora-test-bus");
        // Only the name is set, so the "failed" row also relies on "sway" being recognised without
        // a socket.
        f.session.current_desktop = c.desktop;
        // Added for every row but only run in the last one, where its exit status 1 becomes the
        // ProgramFailed cause.
        f.programs.add("swaymsg", 1);
        // A list and not an optional, so that a completion called twice is noticed as well as one
        // not called at all.
        std::vector<WallpaperOutcome> outcomes;
        f.wallpaper.set(picture(), std::nullopt, false, c.target,
                        [&](WallpaperOutcome const& o) { outcomes.push_back(o); });
        f.settle();
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_EQ(outcomes[0].end, c.end);
        EXPECT_EQ(outcomes[0].cause.kind, c.fault);
        std::string file = f.file(std::string(portal_name(c.target)) + ".png").string();
        EXPECT_EQ(f.notices.shown(), (std::vector<std::string> { with_path(c.notice, file) }));
        // The text built from the outcome alone must equal the notice shown, path included, so the
        // outcome has to carry everything the words need.
        EXPECT_EQ(notice_text(outcomes[0]), f.notices.shown().back());
    }
}

}
}
