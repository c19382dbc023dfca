// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "StandInPortal.h"

#include "platform/core/Log.h"
#include "platform/gfx/Codec.h"
#include "platform/services/wallpaper/DesktopWallpaper.h"
#include "platform/services/wallpaper/MutterDisplayState.h"
#include "platform/services/wallpaper/SpannedPicture.h"
#include "platform/store/Files.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "support/services/StandInPrograms.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <set>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <regex>

namespace lumora::services {
namespace {

using lumora::testing::ScopedEnv;
using lumora::testing::TempDir;
using services::testing::StandInPortal;
using services::testing::StandInPrograms;

using Monitors = std::vector<Monitor>;

// Of the three sessions here, this is the one with a socket path in its second field; the GNOME
// and KDE ones leave that field empty.
DesktopSession sway_session() { return { "sway", "/run/user/1000/sway-ipc.sock", "wayland", "", "wayland-1" }; }
DesktopSession gnome_session() { return { "GNOME", "", "wayland", "", "wayland-0" }; }
DesktopSession kde_session() { return { "KDE", "", "wayland", "", "wayland-0" }; }

// A wallpaper service on a temporary data folder with stand-in desktop programs alone on PATH and
// no session bus (a per-monitor set never goes through the portal).
struct Fixture {
    // Declared first because the members below build their paths from it, and C++ initialises
    // members in declaration order. Destruction runs the other way, so the directory outlives
    // everything that may still have files in it.
    TempDir dir;
    StandInPrograms programs { dir / "bin" };
    ScopedEnv path { "PATH", programs.path() };
    DesktopSession session;
    gfx::RenderTargets targets;
    DesktopPortal portal { [] { return 0.0; } };
    ProcessLauncher launcher;
    NoticeBoard notices;
    std::filesystem::path folder = dir / "data" / "wallpapers";
    // GNOME's portal backend, meant for GNOME alone, as Debian installs it.
    std::filesystem::path portals = dir / "portals";
    // Declared after the targets, portal, launcher and notices it is given, so they exist before
    // it and outlive it. The session callback reads the member when it is called. Both callbacks
    // capture this, so a Fixture has to stay where it was built and must not be copied or moved.
    DesktopWallpaper wallpaper { folder,
                                 targets,
                                 portal,
                                 launcher,
                                 notices,
                                 [this] { return session; },
                                 [this] {
                                     return PortalBackends({ { portals }, {} });
                                 } };

    explicit Fixture(DesktopSession desktop) : session(std::move(desktop))
    {
        // The test that sends a single picture through GNOME's portal depends on this file: the
        // backend search is pointed at this folder alone, so what the host has installed plays no
        // part.
        dir.write("portals/gnome.portal", "[portal]\nInterfaces=org.freedesktop.impl.portal.Wallpaper;\nUseIn=gnome\n");
        // An address nothing listens on keeps tests away from the real session bus. A test that
        // wants a bus calls set_bus_address again once the fixture is built, since doing it
        // earlier is impossible and this line would win.
        portal.set_bus_address("unix:path=/nonexistent/lumora-test-bus");
        // The log is shared by the whole process. Clearing it here is what lets tests count lines
        // exactly, and it also means that building a second Fixture drops the lines of the first.
        Log::instance().clear();
    }

    // Drives the asynchronous work by hand, as no event loop runs in these tests. On timeout it
    // returns without failing, so it is the caller's own checks that notice work left undone.
    void settle()
    {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The three conditions are tested together on each turn because one kind of work leads to
        // another: once the files are written, a program is launched or a script is sent. Waiting
        // for them one after the other could stop too early. The steady clock keeps the ten
        // seconds independent of changes to the system time.
        while ((portal.pending() > 0 || launcher.running() > 0 || wallpaper.writing())
               && std::chrono::steady_clock::now() < until) {
            portal.poll(std::chrono::milliseconds(20));
            launcher.poll(std::chrono::milliseconds(20));
            wallpaper.poll();
        }
    }

    // The monitors, or the reason there are none, as the caller is told.
    Result<Monitors, MonitorsError> monitors()
    {
        std::optional<Result<Monitors, MonitorsError>> answer;
        // The callback writes into a local variable by reference, so the answer is only of use if
        // it arrives during the settle() below.
        wallpaper.query_monitors([&](Result<Monitors, MonitorsError> result) { answer = std::move(result); });
        settle();
        // No answer within the time limit fails the test here. An error is still returned, so that
        // a caller's ASSERT_TRUE stops before it dereferences a list that does not exist.
        if (!answer) {
            ADD_FAILURE() << "no answer";
            return MonitorsError { MonitorsError::Kind::NotListed };
        }
        return *answer;
    }

    // One picture per monitor at its size, each a colour of its own (see colour_of).
    void set_each(Monitors const& monitors, std::string const& note = {})
    {
        std::vector<MonitorPicture> pictures;
        for (std::size_t i = 0; i < monitors.size(); ++i) {
            // The colour follows the position in the vector, not the monitor's name, so a check
            // must use the index in the same list that was passed in.
            auto [r, g, b] = colour_of(i);
            pictures.push_back(
                { monitors[i], gfx::make_texture(gfx::Image::filled(monitors[i].width, monitors[i].height, r, g, b)) });
        }
        wallpaper.set_each_monitor(std::move(pictures), note, {});
        settle();
    }

    // Index 0 gives (40, 200, 7), 1 gives (90, 170, 7) and 2 gives (140, 140, 7). The constant 7
    // keeps each of them different from the black of a gap. Red fits a byte up to index 4 (240);
    // index 5 would be 290 and wrap to 34.
    static std::tuple<std::uint8_t, std::uint8_t, std::uint8_t> colour_of(std::size_t index)
    {
        return { static_cast<std::uint8_t>(40 + 50 * index), static_cast<std::uint8_t>(200 - 30 * index), 7 };
    }
};

// Keeps the order of the log, so back() on the result is the latest matching line. Calling back()
// needs at least one match.
std::vector<std::string> lines_starting(std::string const& prefix)
{
    std::vector<std::string> lines;
    for (auto const& line : Log::instance().lines()) {
        if (line.starts_with(prefix))
            lines.push_back(line);
    }
    return lines;
}

// A file that cannot be read and one that cannot be decoded both give an empty image. Callers have
// to check for that, or check the size, before they ask for a pixel.
gfx::Image read_png(std::filesystem::path const& file)
{
    auto bytes = store::read_file(file);
    if (!bytes)
        return {};
    auto image = gfx::decode_png({ reinterpret_cast<std::uint8_t const*>(bytes->data()), bytes->size() });
    return image ? *image : gfx::Image {};
}

// The file a monitor got is a picture of its size, in the colour made for it.
void expect_picture(std::filesystem::path const& file, Monitor const& monitor, std::size_t index)
{
    SCOPED_TRACE(monitor.name + " <- " + file.string());
    auto image = read_png(file);
    // A failed ASSERT leaves this helper only and the calling test goes on. It is needed here
    // because the pixel lookup below would have nothing to read in an empty image.
    ASSERT_FALSE(image.empty());
    EXPECT_EQ(image.width, monitor.width);
    EXPECT_EQ(image.height, monitor.height);
    // Says in so many words whether a portrait monitor got a portrait picture, which is easier to
    // read in a failure than two swapped numbers.
    EXPECT_EQ(image.width > image.height, monitor.width > monitor.height);
    auto [r, g, b] = Fixture::colour_of(index);
    // One pixel is enough because each picture is filled with a single colour; the centre is also
    // clear of any effect at the borders.
    auto const* pixel = image.pixel(image.width / 2, image.height / 2);
    EXPECT_EQ(std::tuple(pixel[0], pixel[1], pixel[2]), std::tuple(r, g, b));
}

// What a query refused, and the log line that says so.
struct Refusal {
    char const* name;
    std::string reply;
    int exit_status;
    std::string reason; // what the caller is told
    MonitorsError::Kind kind;
    // Compared only when kind is Unreadable. A case of another kind can leave the default, as the
    // one where swaymsg itself fails does.
    MonitorListError::Kind list = MonitorListError::Kind::NotUnderstood; // what could not be read (Unreadable)
};

// --- sway -------------------------------------------------------------------------------------

std::string sway_output(char const* name, int x, int y, int width, int height, double scale,
                        char const* transform = "normal", bool active = true)
{
    // The current mode is 1x1 on purpose: a reader that took the size from the mode instead of
    // rect would be caught at once. For a turned output the caller passes width and height as
    // already turned, for example 1080x1920 with "90".
    return std::string("{\"name\":\"") + name + "\",\"make\":\"Foo\",\"active\":" + (active ? "true" : "false")
        + ",\"scale\":" + std::to_string(scale) + ",\"transform\":\"" + transform + "\",\"rect\":{\"x\":"
        + std::to_string(x) + ",\"y\":" + std::to_string(y) + ",\"width\":" + std::to_string(width)
        + ",\"height\":" + std::to_string(height) + "},\"current_mode\":{\"width\":1,\"height\":1,\"refresh\":60000}}";
}

TEST(EachMonitorWallpaper, SwayListsItsActiveOutputsAndSetsAPictureOnEach)
{
    struct Case {
        char const* name;
        std::string reply;
        Monitors monitors;
    } const cases[] = {
        { "one landscape", "[" + sway_output("eDP-1", 0, 0, 1920, 1080, 1) + "]", { { "eDP-1", 0, 0, 1920, 1080 } } },
        { "landscape and a portrait turned output",
          "[" + sway_output("DP-1", 0, 0, 2560, 1440, 1) + "," + sway_output("HDMI-A-1", 2560, 0, 1080, 1920, 1, "90")
              + "]",
          { { "DP-1", 0, 0, 2560, 1440 }, { "HDMI-A-1", 2560, 0, 1080, 1920 } } },
        { "two landscape of different resolutions",
          "[" + sway_output("DP-1", 0, 0, 2560, 1440, 1) + "," + sway_output("DP-2", 2560, 200, 1920, 1080, 1) + "]",
          { { "DP-1", 0, 0, 2560, 1440 }, { "DP-2", 2560, 200, 1920, 1080 } } },
        // rect is logical: the picture is rect times the scale, the place stays the layout's.
        { "scaled outputs and a disabled one",
          "[" + sway_output("eDP-1", 0, 0, 1280, 800, 2) + ","
              + sway_output("HDMI-A-2", 0, 0, 0, 0, -1, "normal", false) + ","
              + sway_output("DP-3", 1280, 0, 2048, 1152, 1.25, "normal") + "]",
          { { "eDP-1", 0, 0, 2560, 1600 }, { "DP-3", 1280, 0, 2560, 1440 } } },
    };
    std::regex set_call(R"re(\[output\]\["([^"]*)"\]\[bg\]\["([^"]*)"\]\[fill\])re");
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(sway_session());
        f.programs.add_printing("swaymsg", c.reply);
        auto monitors = f.monitors();
        ASSERT_TRUE(monitors) << describe(monitors.error());
        // In the scaled case 1280x800 at scale 2 becomes 2560x1600, and 2048x1152 at 1.25 becomes
        // 2560x1440, while DP-3 stays at x 1280. The disabled output is left out of the list.
        EXPECT_EQ(*monitors, c.monitors);

        f.set_each(*monitors, "");
        auto calls = f.programs.calls("swaymsg");
        // One call for the query, then one for each monitor. Being an ASSERT, it also guards the
        // indexing below.
        ASSERT_EQ(calls.size(), 1 + c.monitors.size());
        EXPECT_EQ(calls[0], "[-r][-t][get_outputs]");
        for (std::size_t i = 0; i < c.monitors.size(); ++i) {
            std::smatch match;
            ASSERT_TRUE(std::regex_match(calls[1 + i], match, set_call)) << calls[1 + i];
            EXPECT_EQ(match[1], c.monitors[i].name);
            expect_picture(match[2].str(), c.monitors[i], i);
        }
        // The whole set leaves one log line and one notice, however many monitors it covered.
        EXPECT_EQ(lines_starting("wallpaper each-monitor: "),
                  (std::vector<std::string> { "wallpaper each-monitor: sway: ok" }));
        EXPECT_EQ(f.notices.shown(), (std::vector<std::string> { "Wallpaper set on each monitor" }));
    }
}

// Pictures the caller encoded already are written as they are, off the UI thread, and the set goes
// on once they are; a folder that cannot be written ends it with the reason.
TEST(EachMonitorWallpaper, PicturesEncodedByTheCallerAreWrittenAsTheyAre)
{
    Monitors const monitors = { { "DP-1", 0, 0, 64, 36 }, { "HDMI-A-1", 64, 0, 36, 64 } };
    // Builds a fresh list on each call, because each of the two sets below takes its pictures
    // over.
    auto encoded = [&] {
        std::vector<MonitorPicture> pictures;
        for (std::size_t i = 0; i < monitors.size(); ++i) {
            auto [r, g, b] = Fixture::colour_of(i);
            auto image = gfx::Image::filled(monitors[i].width, monitors[i].height, r, g, b);
            // Has to come before the next statement, which moves the image into the texture and
            // leaves nothing here to encode.
            auto png = gfx::encode_png(image);
            pictures.push_back({ monitors[i], gfx::make_texture(std::move(image)),
                                 std::make_shared<std::vector<std::uint8_t> const>(std::move(*png)) });
        }
        return pictures;
    };
    std::regex set_call(R"re(\[output\]\["([^"]*)"\]\[bg\]\["([^"]*)"\]\[fill\])re");
    {
        Fixture f(sway_session());
        // No query is made in this test, so the recorded calls are the set commands alone and call
        // i belongs to monitor i, without the offset of one used above.
        f.programs.add("swaymsg");
        f.wallpaper.set_each_monitor(encoded(), {}, {});
        f.settle();
        // Shows that settle() ended because the writing was done and not because its time ran out.
        EXPECT_FALSE(f.wallpaper.writing());
        auto calls = f.programs.calls("swaymsg");
        ASSERT_EQ(calls.size(), monitors.size());
        for (std::size_t i = 0; i < monitors.size(); ++i) {
            std::smatch match;
            ASSERT_TRUE(std::regex_match(calls[i], match, set_call)) << calls[i];
            EXPECT_EQ(match[1], monitors[i].name);
            expect_picture(match[2].str(), monitors[i], i);
        }
        EXPECT_EQ(f.notices.shown(), (std::vector<std::string> { "Wallpaper set on each monitor" }));
    }
    {
        Fixture f(sway_session());
        f.programs.add("swaymsg");
        // Only the parent is created, so that a plain file can then take the folder's own name.
        // This makes the folder impossible to create even for root, whom permission bits would not
        // stop.
        std::filesystem::create_directories(f.folder.parent_path());
        ASSERT_TRUE(store::write_file_atomic(f.folder, std::string_view("a file where the folder should be")));
        f.wallpaper.set_each_monitor(encoded(), {}, {});
        f.settle();
        // No output may be pointed at a picture that was not written, so a failed write has to end
        // the set before the first command.
        EXPECT_TRUE(f.programs.calls("swaymsg").empty());
        ASSERT_EQ(f.notices.shown().size(), 1u);
        // Only the start is compared, as the rest is the reason for the failed write.
        EXPECT_TRUE(f.notices.shown()[0].starts_with("Could not set a picture on each monitor: "))
            << f.notices.shown()[0];
    }
}

// The notice starts with the monitors' answer, or ends with it after "Could not set a picture on
// each monitor: "; Lumora's own first word is capitalised only where it starts the sentence.
TEST(EachMonitorWallpaper, WhyTheMonitorsAreNotKnownIsWordedForItsPlace)
{
    // A NotListed error can carry its reason in two ways: as a structured list error, as here, or
    // as plain text, as in the GNOME case below. Both end up after the colon.
    MonitorsError not_listed { MonitorsError::Kind::NotListed, "the X server" };
    not_listed.list = { MonitorListError::Lister::Randr, MonitorListError::Kind::NoDisplay, ":9" };
    not_listed.listed = true;
    MonitorsError unreadable { MonitorsError::Kind::Unreadable, "sway", "swaymsg" };
    unreadable.list = { MonitorListError::Lister::Sway, MonitorListError::Kind::BadSize, "DP-1" };
    MonitorsError not_asked { MonitorsError::Kind::NotAsked, "sway", "swaymsg" };
    // The expected text ends with the C library's message for EAGAIN, preceded by the name of the
    // call that failed.
    not_asked.launch = { LaunchError::Kind::System, "swaymsg", SystemError { EAGAIN, "fork" } };
    struct Case {
        MonitorsError error;
        std::string sentence;
        std::string clause;
    } const cases[] = {
        { not_listed, "The X server did not list its monitors: the X display :9 cannot be opened",
          "the X server did not list its monitors: the X display :9 cannot be opened" },
        { { MonitorsError::Kind::NotListed, "GNOME", "", "The name is not activatable" },
          "GNOME did not list its monitors: The name is not activatable",
          "GNOME did not list its monitors: The name is not activatable" },
        { unreadable, "Could not read the monitors: sway's output DP-1 has a size that makes no sense",
          "could not read the monitors: sway's output DP-1 has a size that makes no sense" },
        { { MonitorsError::Kind::NotInstalled, "sway", "swaymsg" },
          "Finding the monitors needs swaymsg, which is not installed",
          "finding the monitors needs swaymsg, which is not installed" },
        { not_asked, "Could not ask for the monitors: fork: Resource temporarily unavailable",
          "could not ask for the monitors: fork: Resource temporarily unavailable" },
        { { MonitorsError::Kind::TooLong, "sway", "swaymsg" },
          "Could not read the monitors: swaymsg's answer is longer than Lumora reads",
          "could not read the monitors: swaymsg's answer is longer than Lumora reads" },
    };
    // Each error is worded twice from the same value. Names keep their own spelling in both forms:
    // GNOME stays in capitals inside a clause, while "the X server" gains its capital only at the
    // start of a sentence.
    for (Case const& c : cases) {
        EXPECT_EQ(describe(c.error), c.sentence);
        EXPECT_EQ(describe(c.error, Wording::Clause), c.clause);
    }
}

TEST(EachMonitorWallpaper, WhatSwayCannotTellIsRefusedWithAReason)
{
    // Inactive outputs are dropped before sizes are checked: an inactive one of 0x0 leads to "no
    // active output", whereas an active one of width 0 is refused for its size. When swaymsg
    // fails, its exit status and what it printed become the reason and the list is not parsed.
    Refusal const cases[] = {
        { "not JSON", "Error: unable to connect", 0, "Could not read the monitors: sway's list of outputs is not JSON",
          MonitorsError::Kind::Unreadable, MonitorListError::Kind::NotJson },
        { "not a list", "{\"name\":\"DP-1\"}", 0, "Could not read the monitors: sway's list of outputs is not a list",
          MonitorsError::Kind::Unreadable, MonitorListError::Kind::NotAList },
        { "no active output", "[" + sway_output("DP-1", 0, 0, 0, 0, -1, "normal", false) + "]", 0,
          "Could not read the monitors: sway reports no active output", MonitorsError::Kind::Unreadable,
          MonitorListError::Kind::NoMonitor },
        { "an output without a rect", R"([{"name":"DP-1","active":true,"scale":1}])", 0,
          "Could not read the monitors: sway's output DP-1 has no rect or scale", MonitorsError::Kind::Unreadable,
          MonitorListError::Kind::NoPlace },
        { "a zero size", "[" + sway_output("DP-1", 0, 0, 0, 1080, 1) + "]", 0,
          "Could not read the monitors: sway's output DP-1 has a size that makes no sense",
          MonitorsError::Kind::Unreadable, MonitorListError::Kind::BadSize },
        { "swaymsg fails", "Unable to retrieve socket path", 1,
          "Sway did not list its monitors: swaymsg exit status 1: Unable to retrieve socket path",
          MonitorsError::Kind::NotListed },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case empties the log, which the count of exactly one line at the
        // end of the loop relies on.
        Fixture f(sway_session());
        f.programs.add_printing("swaymsg", c.reply, c.exit_status);
        auto monitors = f.monitors();
        ASSERT_FALSE(monitors);
        EXPECT_EQ(monitors.error().kind, c.kind);
        // The detail about the list has a meaning only when a list was received and could not be
        // used.
        if (c.kind == MonitorsError::Kind::Unreadable) {
            EXPECT_EQ(monitors.error().list.kind, c.list);
        }
        EXPECT_EQ(describe(monitors.error()), c.reason);
        EXPECT_EQ(lines_starting("wallpaper monitors: ").size(), 1u);
    }
}

TEST(EachMonitorWallpaper, ADesktopThatCannotSaysSoBeforeAndAfter)
{
    {
        Fixture f({ "Hyprland", "", "wayland", "", "wayland-1" });
        auto monitors = f.monitors();
        ASSERT_FALSE(monitors);
        EXPECT_EQ(monitors.error().kind, MonitorsError::Kind::NotSupported);
        EXPECT_EQ(describe(monitors.error()), "This desktop has no per-monitor wallpaper setting that Lumora knows");
        // The set is tried although the query was refused, since a caller may do so. It must fail
        // with the same reason, here worded as a clause after the notice's opening.
        f.set_each({ { "DP-1", 0, 0, 8, 4 } });
        EXPECT_EQ(lines_starting("wallpaper each-monitor: "),
                  (std::vector<std::string> { "wallpaper each-monitor: desktop: not supported" }));
        // Unlike the notice for a missing tool below, this one does not say that pictures were
        // saved.
        EXPECT_EQ(f.notices.shown(),
                  (std::vector<std::string> { "Could not set a picture on each monitor: this desktop has no "
                                              "per-monitor wallpaper setting that Lumora knows" }));
    }
    {
        Fixture f(sway_session()); // no swaymsg on PATH
        auto monitors = f.monitors();
        ASSERT_FALSE(monitors);
        EXPECT_EQ(monitors.error().kind, MonitorsError::Kind::NotInstalled);
        EXPECT_EQ(describe(monitors.error()), "Finding the monitors needs swaymsg, which is not installed");
        // Two monitors but one missing program: the failure is reported once for the set, not once
        // for each monitor. Here the pictures were written, so the notice names their folder for
        // setting them by hand.
        f.set_each({ { "DP-1", 0, 0, 8, 4 }, { "DP-2", 8, 0, 4, 8 } });
        EXPECT_EQ(lines_starting("wallpaper each-monitor: "),
                  (std::vector<std::string> { "wallpaper each-monitor: sway: failed (swaymsg not found on PATH)" }));
        EXPECT_EQ(f.notices.shown(),
                  (std::vector<std::string> { "Could not set a picture on each monitor: no wallpaper tool found for "
                                              "this desktop (install swaymsg). The pictures are saved in "
                                              + f.folder.string() + "; set them from your desktop's settings." }));
    }
}

// Each monitor's file is a kind of its own: the one it shows stays until a newer one for that
// monitor was taken; a set that failed leaves its files for the user and takes nothing away.
TEST(EachMonitorWallpaper, EachMonitorKeepsTheFileItShowsUntilANewerOneIsTaken)
{
    Fixture f(sway_session());
    f.programs.add("swaymsg");
    Monitors two { { "DP-1", 0, 0, 16, 9 }, { "HDMI-A-1", 16, 0, 9, 16 } };
    f.set_each(two, "the picture for HDMI-A-1 is shown larger than it is");
    // The caller's note is appended after a colon; without a note the notice ends at "monitor".
    EXPECT_EQ(f.notices.shown().back(),
              "Wallpaper set on each monitor: the picture for HDMI-A-1 is shown larger than it is");
    auto names = [&] {
        std::vector<std::string> out;
        for (auto const& entry : std::filesystem::directory_iterator(f.folder))
            out.push_back(entry.path().filename().string());
        // A directory is listed in no particular order, so the names are sorted to be comparable.
        // In byte order "-" comes before ".", which puts "DP_2D1-2.png" ahead of "DP_2D1.png".
        std::sort(out.begin(), out.end());
        return out;
    };
    // A "-" in a monitor's name is written as "_2D", its ASCII code in hexadecimal, so DP-1
    // becomes DP_2D1.
    EXPECT_EQ(names(), (std::vector<std::string> { "each-monitor-of-DP_2D1.png", "each-monitor-of-HDMI_2DA_2D1.png" }));
    // DP-1 still shows its first file, so the new picture goes to a name ending in "-2", and the
    // old file is removed once sway has taken the new one. HDMI-A-1 is not in this set and keeps
    // its file.
    f.set_each({ two[0] });
    EXPECT_EQ(names(),
              (std::vector<std::string> { "each-monitor-of-DP_2D1-2.png", "each-monitor-of-HDMI_2DA_2D1.png" }));

    // Adding a program under the same name replaces the earlier one; from here on swaymsg fails.
    f.programs.add("swaymsg", 1, "failed to connect");
    f.set_each(two);
    // Each new picture takes the name its monitor is not showing: DP-1 shows "-2" and gets the
    // plain name, HDMI-A-1 the reverse. As the set failed, neither the shown files nor the new
    // ones are removed, which leaves four.
    EXPECT_EQ(names(),
              (std::vector<std::string> { "each-monitor-of-DP_2D1-2.png", "each-monitor-of-DP_2D1.png",
                                          "each-monitor-of-HDMI_2DA_2D1-2.png", "each-monitor-of-HDMI_2DA_2D1.png" }));
    EXPECT_EQ(lines_starting("wallpaper each-monitor: ").back(),
              "wallpaper each-monitor: sway: failed (swaymsg: exit status 1: failed to connect)");

    // sway's own words when it refuses a command (swaymsg prints its reply over several lines).
    f.programs.add_printing("swaymsg",
                            "[\n  {\n    \"success\": false,\n    \"parse_error\": false,\n    \"error\": "
                            "\"Unable to access background file\"\n  }\n]",
                            2);
    f.set_each(two);
    // The reason is the "error" text taken out of the JSON reply, in place of the exit status used
    // when the output is ordinary text.
    EXPECT_EQ(lines_starting("wallpaper each-monitor: ").back(),
              "wallpaper each-monitor: sway: failed (swaymsg: sway refused: Unable to access background file)");
    EXPECT_TRUE(f.notices.shown().back().starts_with(
        "Could not set a picture on each monitor: swaymsg failed: sway refused: Unable to access background file. "))
        << f.notices.shown().back();
}

// Names that differ only in the bytes a file name cannot hold as they are, or that name the
// spanning image, still get files of their own: each file sway is told to show is there.
TEST(EachMonitorWallpaper, MonitorNamesNeverShareAFile)
{
    Fixture f(sway_session());
    f.programs.add("swaymsg");
    // Replacing "-" by "_" would give the first two names the same file, and "spanned" comes close
    // to the name used for GNOME's single image.
    f.set_each({ { "DP-1", 0, 0, 16, 9 }, { "DP_1", 16, 0, 9, 16 }, { "spanned", 25, 0, 16, 9 } });
    auto calls = f.programs.calls("swaymsg");
    ASSERT_EQ(calls.size(), 3u);
    std::set<std::string> files;
    for (auto const& call : calls) {
        // Six is the length of the text searched for, so start is the first character of the path;
        // the path ends at the next closing quote and bracket.
        std::size_t const start = call.find("[bg][\"") + 6;
        std::string const file = call.substr(start, call.find("\"]", start) - start);
        // Looked up after the whole set has finished, so a file overwritten or removed on behalf
        // of a later monitor would show up here or in the count below.
        EXPECT_TRUE(std::filesystem::exists(file)) << call;
        files.insert(file);
    }
    EXPECT_EQ(files.size(), 3u);
}

// --- plain X11 with feh ------------------------------------------------------------------------
// The monitors come from the X server itself: tests/desktops meets a real one.

// --- GNOME ------------------------------------------------------------------------------------

struct MutterMonitor {
    char const* connector;
    // The size of the mode before turning. For a turned monitor the expected width and height are
    // therefore swapped: 1920x1080 with transform 1 becomes 1080x1920.
    int mode_width;
    int mode_height;
    int x;
    int y;
    double scale;
    int transform; // 0 normal, 1 turned 90 degrees, ...
};

// GetCurrentState's state as Mutter reports it. Each monitor lists a mode that is not current
// first, so the current one must be found by its property.
MutterDisplayState::State mutter_state(std::vector<MutterMonitor> const& monitors, std::uint32_t layout_mode)
{
    MutterDisplayState::State state;
    for (auto const& m : monitors) {
        // The current mode sits at index 1. The test for a missing current mode clears the flag at
        // that index, so the order here must stay as it is.
        state.monitors.push_back(
            { m.connector, { { 1024, 768, false }, { m.mode_width, m.mode_height, true }, { 800, 600, false } } });
        // Each monitor gets a logical monitor of its own at the same index, which the refusal test
        // uses to change a connector. Mirrored monitors, where one logical monitor has several
        // connectors, are not produced.
        state.logical.push_back({ m.x, m.y, m.scale, static_cast<std::uint32_t>(m.transform), { m.connector } });
    }
    state.layout_mode = layout_mode;
    return state;
}

// The one image GNOME spans: exactly the bounding box, each monitor's picture at its rectangle,
// black where no monitor is; checked on both sides of every edge and at every corner.
void expect_spanned(gfx::Image const& canvas, Monitors const& monitors)
{
    // Starting from the opposite extremes lets the first monitor set all four edges, including
    // when a layout does not begin at 0.
    int left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
    for (auto const& m : monitors) {
        left = std::min(left, m.x);
        top = std::min(top, m.y);
        right = std::max(right, m.x + m.width);
        bottom = std::max(bottom, m.y + m.height);
    }
    // Also stops here when the file was missing or could not be decoded, since the empty image has
    // no such size. The pixel lookups below rely on that.
    ASSERT_EQ(canvas.width, right - left);
    ASSERT_EQ(canvas.height, bottom - top);
    // Works in layout coordinates. A monitor covers its left and top edge but not x + width or y +
    // height, so two monitors that touch do not both claim a pixel. Anything outside them all
    // stays black.
    auto expected = [&](int x, int y) {
        std::tuple<std::uint8_t, std::uint8_t, std::uint8_t> colour { 0, 0, 0 };
        for (std::size_t i = 0; i < monitors.size(); ++i) {
            auto const& m = monitors[i];
            if (x >= m.x && x < m.x + m.width && y >= m.y && y < m.y + m.height)
                colour = Fixture::colour_of(i);
        }
        return colour;
    };
    auto probe = [&](int x, int y) {
        // Probes just outside a monitor can fall outside the canvas altogether; those have no
        // pixel and are skipped.
        if (x < left || x >= right || y < top || y >= bottom)
            return;
        auto const* pixel = canvas.pixel(x - left, y - top);
        EXPECT_EQ(std::tuple(pixel[0], pixel[1], pixel[2]), expected(x, y)) << "at " << x << "," << y;
        // Alpha must be full in the gaps too, so black there is painted and not merely
        // transparent.
        EXPECT_EQ(pixel[3], 255);
    };
    for (auto const& m : monitors) {
        int x0 = m.x, y0 = m.y, x1 = m.x + m.width - 1, y1 = m.y + m.height - 1;
        // Five positions on each axis, 25 probes for each monitor: just before it, its first
        // pixel, the middle, its last pixel and just after it. For a width of 2560 at x 0 that is
        // -1, 0, 1280, 2559 and 2560, so a picture placed one pixel off is noticed.
        for (int x : { x0 - 1, x0, x0 + m.width / 2, x1, x1 + 1 })
            for (int y : { y0 - 1, y0, y0 + m.height / 2, y1, y1 + 1 })
                probe(x, y);
    }
}

TEST(EachMonitorWallpaper, GnomeGetsOneImageLaidOutExactlyLikeItsMonitors)
{
    struct Case {
        char const* name;
        MutterDisplayState::State state;
        // Where six numbers are given, the last two are the monitor's own size and the two before
        // them the size its picture gets. At a largest scale of 2, DP-1 with scale 1 moves from x
        // 800 to 1600 and grows from 1024x768 to 2048x1536. At 1.25, eDP-1 moves from y 1200 to
        // 1500 and grows from 1200x800 to 1500x1000. In a physical layout places and sizes are
        // used as given.
        Monitors monitors;
        // Chosen in the corners a layout leaves free. With DP-2 at y 56 and ending at x 3200,
        // (1920, 55) is the last row above it and (3199, 0) the canvas's top right corner.
        std::vector<std::pair<int, int>> black; // gaps, in layout pixels
    } const cases[] = {
        { "one landscape",
          mutter_state({ { "eDP-1", 1920, 1080, 0, 0, 1, 0 } }, 1),
          { { "eDP-1", 0, 0, 1920, 1080 } },
          {} },
        { "landscape and a portrait turned output",
          mutter_state({ { "DP-1", 2560, 1440, 0, 0, 1, 0 }, { "HDMI-1", 1920, 1080, 2560, 0, 1, 1 } }, 1),
          { { "DP-1", 0, 0, 2560, 1440 }, { "HDMI-1", 2560, 0, 1080, 1920 } },
          { { 0, 1440 }, { 2559, 1919 } } },
        { "two landscape of different resolutions",
          mutter_state({ { "DP-1", 1920, 1080, 0, 0, 1, 0 }, { "DP-2", 1280, 1024, 1920, 56, 1, 0 } }, 1),
          { { "DP-1", 0, 0, 1920, 1080 }, { "DP-2", 1920, 56, 1280, 1024 } },
          { { 1920, 55 }, { 3199, 0 } } },
        // Logical layout: places are in logical pixels; all is given at the largest scale.
        { "a scaled monitor beside an unscaled one",
          mutter_state({ { "eDP-1", 1600, 1000, 0, 0, 2, 0 }, { "DP-1", 1024, 768, 800, 0, 1, 0 } }, 1),
          { { "eDP-1", 0, 0, 1600, 1000 }, { "DP-1", 1600, 0, 2048, 1536, 1024, 768 } },
          { { 0, 1000 } } },
        { "the same in a physical layout",
          mutter_state({ { "eDP-1", 1600, 1000, 0, 0, 2, 0 }, { "DP-1", 1024, 768, 1600, 0, 1, 0 } }, 2),
          { { "eDP-1", 0, 0, 1600, 1000 }, { "DP-1", 1600, 0, 1024, 768 } },
          { { 1600, 768 } } },
        { "a turned monitor above, at a fractional scale",
          mutter_state({ { "DP-2", 1500, 1000, 0, 0, 1.25, 3 }, { "eDP-1", 1200, 800, 0, 1200, 1, 0 } }, 1),
          { { "DP-2", 0, 0, 1000, 1500 }, { "eDP-1", 0, 1500, 1500, 1000, 1200, 800 } },
          { { 1000, 0 } } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(gnome_session());
        f.programs.add("gsettings");
        // The state is converted directly, without a bus, so what is tested is the arithmetic and
        // not the call to Mutter.
        auto monitors = MutterDisplayState::monitors_of(c.state);
        ASSERT_TRUE(monitors) << describe(monitors.error());
        EXPECT_EQ(*monitors, c.monitors);

        f.set_each(*monitors);
        auto file = f.folder / "each-monitor-spanned.png";
        // The single quotes are part of the argument: gsettings reads a value as GVariant text,
        // where a string is quoted.
        std::string uri = "'file://" + file.string() + "'";
        // Comparing the full list shows that three calls are made for the whole set, whatever the
        // number of monitors, and that both the light and the dark variant get the same image.
        EXPECT_EQ(f.programs.calls("gsettings"),
                  (std::vector<std::string> { "[set][org.gnome.desktop.background][picture-uri][" + uri + "]",
                                              "[set][org.gnome.desktop.background][picture-uri-dark][" + uri + "]",
                                              "[set][org.gnome.desktop.background][picture-options]['spanned']" }));
        auto canvas = read_png(file);
        expect_spanned(canvas, c.monitors);
        // The gaps are given in layout pixels, so the layout's top left corner has to be
        // subtracted to find them on the canvas.
        int left = INT32_MAX, top = INT32_MAX;
        for (auto const& m : c.monitors) {
            left = std::min(left, m.x);
            top = std::min(top, m.y);
        }
        for (auto [x, y] : c.black) {
            auto const* pixel = canvas.pixel(x - left, y - top);
            EXPECT_EQ(std::tuple(pixel[0], pixel[1], pixel[2]), std::tuple(0, 0, 0)) << "gap at " << x << "," << y;
        }
        EXPECT_EQ(lines_starting("wallpaper each-monitor: ").back(), "wallpaper each-monitor: gnome: ok");
        EXPECT_EQ(f.notices.shown(), (std::vector<std::string> { "Wallpaper set on each monitor" }));
    }
}

// A picture smaller than its monitor (the app said so in its note) is scaled to the monitor's
// rectangle, so the layout stays exact.
TEST(EachMonitorWallpaper, GnomeScalesAPictureToItsMonitorsRectangle)
{
    Fixture f(gnome_session());
    f.programs.add("gsettings");
    Monitor wide { "DP-1", 0, 0, 400, 200 };
    Monitor tall { "DP-2", 400, 0, 100, 300 };
    // The two colours are those of colour_of(0) and colour_of(1), which is what expect_spanned
    // looks for. DP-1's picture is 200x100 for a rectangle of 400x200 and has to double; DP-2's
    // fits as it is.
    f.wallpaper.set_each_monitor({ { wide, gfx::make_texture(gfx::Image::filled(200, 100, 40, 200, 7)) },
                                   { tall, gfx::make_texture(gfx::Image::filled(100, 300, 90, 170, 7)) } },
                                 "the picture for DP-1 is shown larger than it is", {});
    f.settle();
    expect_spanned(read_png(f.folder / "each-monitor-spanned.png"), { wide, tall });
    EXPECT_EQ(f.notices.shown(),
              (std::vector<std::string> { "Wallpaper set on each monitor: the picture for DP-1 is "
                                          "shown larger than it is" }));
}

// A layout too large for one image is composed smaller, the same on both axes: its shape stays,
// monitors that touch still touch (no black seam), and the gaps stay black.
TEST(EachMonitorWallpaper, ALayoutTooLargeIsComposedSmallerWithItsSeamsExact)
{
    Monitor wide { "DP-1", 0, 0, 400, 200 };
    Monitor tall { "DP-2", 400, 0, 100, 300 };
    std::vector<SpannedPicture::Part> parts { { wide, gfx::Image::filled(400, 200, 10, 20, 30) },
                                              { tall, gfx::Image::filled(100, 300, 200, 100, 50) } };
    // The full layout is 500x300, or 150,000 pixels. The first limit is a quarter of that and
    // gives a scale of about 0.5, the second gives about 0.63, where edges fall between pixels,
    // and the third lets the layout through at full size.
    for (long long max : { 37'500LL, 60'000LL, 150'000LL }) {
        SCOPED_TRACE(max);
        auto composed = SpannedPicture::compose(parts, max);
        ASSERT_TRUE(composed) << describe(composed.error());
        auto const& image = composed->image;
        EXPECT_LE(static_cast<long long>(image.width) * image.height, max);
        // Width and height are rounded to whole pixels separately, so the ratio of 5 to 3 is met
        // only approximately.
        EXPECT_NEAR(static_cast<double>(image.width) / image.height, 500.0 / 300.0, 0.02);
        // Both monitors share the edge at x 400, and it has to be rounded the same way for each.
        // At 0.5 it falls on 200; at about 0.632 the product is roughly 252.98, so it falls on
        // 252.
        int seam = static_cast<int>(std::floor(400 * composed->scale));
        int wide_bottom = static_cast<int>(std::floor(200 * composed->scale));
        auto colour = [&](int x, int y) {
            auto const* p = image.pixel(x, y);
            return std::tuple(p[0], p[1], p[2]);
        };
        // The top row crosses both monitors and no gap, so a single black or blended column at the
        // seam fails.
        for (int x = 0; x < image.width; ++x)
            EXPECT_EQ(colour(x, 0), x < seam ? std::tuple(10, 20, 30) : std::tuple(200, 100, 50)) << x;
        // DP-1 is shorter than the layout: at scale 0.5 it ends after row 99, and row 100 is
        // already the gap below it.
        EXPECT_EQ(colour(0, wide_bottom - 1), std::tuple(10, 20, 30));
        EXPECT_EQ(colour(0, wide_bottom), std::tuple(0, 0, 0));
        // In the last row the left side of the seam lies in the gap under DP-1, while the right
        // side is DP-2, which reaches the bottom of the image.
        EXPECT_EQ(colour(seam - 1, image.height - 1), std::tuple(0, 0, 0));
        EXPECT_EQ(colour(seam, image.height - 1), std::tuple(200, 100, 50));
    }
}

// After one image spanned over the monitors, a single picture set without the portal is zoomed
// again, or GNOME would stretch it across all of them; once, since GNOME keeps the option.
TEST(EachMonitorWallpaper, ASinglePictureAfterASpannedOneIsZoomedAgainOnGnome)
{
    Fixture f(gnome_session());
    f.programs.add("gsettings");
    f.set_each({ { "DP-1", 0, 0, 16, 9 }, { "DP-2", 16, 0, 9, 16 } });
    ASSERT_TRUE(std::filesystem::exists(f.folder / "each-monitor-spanned.png"));
    auto single = [&] {
        // The fixture's bus address leads nowhere, so the portal cannot take this picture and
        // gsettings is used.
        f.wallpaper.set(gfx::make_texture(gfx::Image::filled(8, 8, 1, 2, 3)), std::nullopt, false,
                        WallpaperTarget::System, {});
        f.settle();
        auto calls = f.programs.calls("gsettings");
        // The calls pile up over the fixture's life. Skipping the three of the spanned set leaves
        // those of all single sets so far, so the second result also contains the first: 3 calls,
        // then 3 + 2 = 5.
        return std::vector<std::string>(calls.begin() + 3, calls.end());
    };
    auto first = single();
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[2], "[set][org.gnome.desktop.background][picture-options]['zoom']");
    // Once GNOME shows another picture, nothing uses the spanned image any longer and its file is
    // removed.
    EXPECT_FALSE(std::filesystem::exists(f.folder / "each-monitor-spanned.png"));
    EXPECT_EQ(single().size(), 5u); // the second single set: picture-uri and its dark variant only
}

// Through GNOME's portal (which zooms whatever it is given) the spanned image is no longer shown
// either: its file goes, and no program runs.
TEST(EachMonitorWallpaper, AfterASpannedImageGnomesPortalTakesTheSinglePicture)
{
    // Declared before the fixture so that the bus is still there while the fixture is taken down.
    StandInPortal stand_in;
    ASSERT_TRUE(stand_in.ready());
    Fixture f(gnome_session());
    f.portal.set_bus_address(stand_in.address());
    f.programs.add("gsettings");
    // Goes through gsettings although a portal is available now; these are the three calls counted
    // at the end.
    f.set_each({ { "DP-1", 0, 0, 16, 9 }, { "DP-2", 16, 0, 9, 16 } });
    ASSERT_TRUE(std::filesystem::exists(f.folder / "each-monitor-spanned.png"));
    f.wallpaper.set(gfx::make_texture(gfx::Image::filled(8, 8, 1, 2, 3)), std::nullopt, false, WallpaperTarget::Lock,
                    {});
    f.settle();
    EXPECT_TRUE(std::filesystem::exists(f.folder / "each-monitor-spanned.png")); // the lock screen alone
    f.wallpaper.set(gfx::make_texture(gfx::Image::filled(8, 8, 1, 2, 3)), std::nullopt, false, WallpaperTarget::System,
                    {});
    f.settle();
    // Names the portal as the one that took the picture, so the absence of further gsettings calls
    // means success and not a set that was dropped.
    EXPECT_EQ(lines_starting("wallpaper background: ").back(), "wallpaper background: portal: ok");
    EXPECT_FALSE(std::filesystem::exists(f.folder / "each-monitor-spanned.png"));
    EXPECT_EQ(f.programs.calls("gsettings").size(), 3u); // the spanned set's alone
}

TEST(EachMonitorWallpaper, WhatMutterCannotTellIsRefusedWithAReason)
{
    auto other_connector = mutter_state({ { "DP-1", 1920, 1080, 0, 0, 1, 0 } }, 1);
    // The monitor itself stays listed as DP-1, so only the link from the logical monitor leads
    // nowhere.
    other_connector.logical[0].connectors = { "DP-9" };
    auto no_current = mutter_state({ { "DP-1", 1920, 1080, 0, 0, 1, 0 } }, 1);
    no_current.monitors[0].modes[1].current = false;
    auto odd_scale = mutter_state({ { "DP-1", 1920, 1080, 0, 0, 0, 0 } }, 1);
    using Kind = MonitorListError::Kind;
    struct Case {
        char const* name;
        MutterDisplayState::State state;
        Kind kind;
        // The connector at fault, empty where the refusal concerns the whole state. It is DP-9,
        // the name that could not be found, and not the DP-1 that exists.
        char const* monitor;
        char const* reason;
    } const cases[] = {
        { "no monitors", {}, Kind::NoMonitor, "", "Mutter reports no monitor" },
        { "a logical monitor of an unknown monitor", other_connector, Kind::UnknownMonitor, "DP-9",
          "Mutter's display state: monitor DP-9 is not among the monitors" },
        { "no current mode", no_current, Kind::NoCurrentMode, "DP-1",
          "Mutter's display state: monitor DP-1 has no current mode" },
        { "a scale of 0", odd_scale, Kind::BadPlace, "DP-1",
          "Mutter's display state: monitor DP-1 has a place or scale that makes no sense" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto monitors = MutterDisplayState::monitors_of(c.state);
        ASSERT_FALSE(monitors);
        // Compares the whole error, so the right kind reported for the wrong monitor fails as
        // well.
        EXPECT_EQ(monitors.error(), (MonitorListError { MonitorListError::Lister::Mutter, c.kind, c.monitor }));
        EXPECT_EQ(describe(monitors.error()), c.reason);
    }

    // A session bus without Mutter on it says so in the bus's words.
    StandInPortal bus;
    ASSERT_TRUE(bus.ready());
    Fixture f(gnome_session());
    f.portal.set_bus_address(bus.address());
    auto monitors = f.monitors();
    ASSERT_FALSE(monitors);
    EXPECT_EQ(monitors.error().kind, MonitorsError::Kind::NotListed);
    // Only the start is checked: what follows the name is the bus's own wording.
    EXPECT_TRUE(describe(monitors.error())
                    .starts_with("GNOME did not list its monitors: The name org.gnome.Mutter.DisplayConfig"))
        << describe(monitors.error());
}

// --- KDE Plasma -------------------------------------------------------------------------------
// Plasma itself is met in tests/desktops; a stand-in shell on a private bus answers here with what
// no running Plasma shows (a refusal, a garbled line, fewer screens set than asked).

using Reply = StandInPortal::ScriptReply;

TEST(EachMonitorWallpaper, PlasmaListsItsScreensAndSetsAnImageOnEachInOneScript)
{
    struct Case {
        char const* name;
        // What the script prints: a line for each screen with its number, x, y, width and height.
        // The number becomes the monitor's name.
        std::string printed;
        Monitors monitors;
    } const cases[] = {
        { "one landscape", "0 0 0 1920 1080\n", { { "0", 0, 0, 1920, 1080 } } },
        { "landscape and a portrait turned screen",
          "0 0 0 2560 1440\n1 2560 0 1080 1920\n",
          { { "0", 0, 0, 2560, 1440 }, { "1", 2560, 0, 1080, 1920 } } },
        { "two landscape of different resolutions, listed out of order",
          "1 1920 0 1280 1024\n0 0 0 1920 1080\n",
          { { "1", 1920, 0, 1280, 1024 }, { "0", 0, 0, 1920, 1080 } } },
        // Logical pixels, as Plasma's script sees them.
        { "a scaled screen", "0 0 0 1706.6666666666667 960.0000000000001\n", { { "0", 0, 0, 1707, 960 } } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // Replies are chosen by what the script contains, not by turn: the set, which has
        // writeConfig in it, gets the first entry and the query the second, although the query is
        // sent first. What the set prints is the number of screens it reached, and it must equal
        // the number asked for.
        StandInPortal plasma({}, StandInPortal::Answer::Success,
                             { { "writeConfig", std::to_string(c.monitors.size()), "" }, { "", c.printed, "" } });
        ASSERT_TRUE(plasma.ready());
        Fixture f(kde_session());
        f.portal.set_bus_address(plasma.address());
        auto monitors = f.monitors();
        ASSERT_TRUE(monitors) << describe(monitors.error());
        // The order of the printed lines is kept, without sorting by screen number. Fractions are
        // rounded to the nearest pixel: 1706.67 becomes 1707 and 960.0000000000001 becomes 960.
        EXPECT_EQ(*monitors, c.monitors);
        EXPECT_TRUE(lines_starting("wallpaper monitors: kde: ")
                        .back()
                        .ends_with("(sizes in logical pixels: Plasma's scripts do not tell a screen's scale)"));

        f.set_each(*monitors);
        auto scripts = plasma.scripts();
        // One script to list and one to set, however many screens there are.
        ASSERT_EQ(scripts.size(), 2u);
        EXPECT_NE(scripts[0].find("desktopsForActivity(currentActivity())"), std::string::npos);
        std::string const& script = scripts[1];
        EXPECT_NE(script.find("d.writeConfig(\"FillMode\", 2)"), std::string::npos) << script;
        // Matches the entries of the map from screen number to file address. The path is used
        // without decoding, which works as long as the temporary folder's name holds nothing that
        // needs percent-encoding.
        std::regex image(R"re("(\d+)": "file://([^"]*)")re");
        std::size_t found = 0;
        for (std::sregex_iterator it(script.begin(), script.end(), image), end; it != end; ++it, ++found) {
            // Finds the position in the list from the screen's number, because the colour goes by
            // position: in the case listed out of order, screen 1 is at index 0. An unknown number
            // gives the list's size, which the ASSERT below catches.
            auto index = static_cast<std::size_t>(
                std::find_if(c.monitors.begin(), c.monitors.end(), [&](Monitor const& m) { return m.name == (*it)[1]; })
                - c.monitors.begin());
            ASSERT_LT(index, c.monitors.size()) << (*it)[1];
            expect_picture((*it)[2].str(), c.monitors[index], index);
        }
        // Without this count, a script whose entries did not match the pattern would pass with no
        // picture checked.
        EXPECT_EQ(found, c.monitors.size());
        EXPECT_EQ(lines_starting("wallpaper each-monitor: ").back(), "wallpaper each-monitor: kde: ok");
        EXPECT_EQ(f.notices.shown(), (std::vector<std::string> { "Wallpaper set on each monitor" }));
    }
}

TEST(EachMonitorWallpaper, WhatPlasmaCannotTellOrDoIsRefusedWithAReason)
{
    std::string prefix = "Could not read the monitors: ";
    struct Case {
        char const* name;
        // Its three parts are the text a script must contain, what the script prints and the error
        // it ends with. One unreadable or repeated line refuses the whole list; the other screens
        // are not returned on their own.
        Reply reply;
        std::string reason;
    } const cases[] = {
        { "locked widgets", { "", "", "Widgets are locked" }, "Plasma did not list its monitors: Widgets are locked" },
        { "no screen", { "", "", "" }, prefix + "Plasma reports no screen with a desktop" },
        { "a garbled line",
          { "", "0 0 0 wide 1080\n", "" },
          prefix + "the screen line \"0 0 0 wide 1080\" is not understood" },
        { "a screen twice", { "", "0 0 0 1920 1080\n0 0 0 1920 1080\n", "" }, prefix + "screen 0 is listed twice" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        StandInPortal plasma({}, StandInPortal::Answer::Success, { c.reply });
        ASSERT_TRUE(plasma.ready());
        Fixture f(kde_session());
        f.portal.set_bus_address(plasma.address());
        auto monitors = f.monitors();
        ASSERT_FALSE(monitors);
        EXPECT_EQ(describe(monitors.error()), c.reason);
    }

    {
        // A set Plasma refused is told in its words.
        StandInPortal plasma({}, StandInPortal::Answer::Success, { { "", "", "Widgets are locked" } });
        ASSERT_TRUE(plasma.ready());
        Fixture f(kde_session());
        f.portal.set_bus_address(plasma.address());
        f.set_each({ { "0", 0, 0, 16, 9 } });
        EXPECT_EQ(lines_starting("wallpaper each-monitor: ").back(),
                  "wallpaper each-monitor: kde: failed (evaluateScript: Widgets are locked)");
    }
    // A set that reached fewer screens than it was given says so.
    StandInPortal plasma({}, StandInPortal::Answer::Success, { { "", "1", "" } });
    ASSERT_TRUE(plasma.ready());
    Fixture f(kde_session());
    f.portal.set_bus_address(plasma.address());
    f.set_each({ { "0", 0, 0, 16, 9 }, { "1", 16, 0, 9, 16 } });
    EXPECT_EQ(lines_starting("wallpaper each-monitor: ").back(),
              "wallpaper each-monitor: kde: failed (evaluateScript: Plasma set 1 of the 2 screens (the others are not "
              "connected or not on this activity))");
    // Counts as a failure even though one screen was set, and the notice says where the pictures
    // are so that the rest can be done by hand.
    EXPECT_EQ(
        f.notices.shown(),
        (std::vector<std::string> { "Could not set a picture on each monitor: Plasma set 1 of the 2 screens (the "
                                    "others are not connected or not on this activity). The pictures are saved in "
                                    + f.folder.string() + "; set them from your desktop's settings." }));
}

// File names travel in the script as percent-encoded addresses inside JSON strings, so quotes and
// backslashes in a folder's name cannot end a string early.
TEST(EachMonitorWallpaper, TheScriptReachesPlasmaAsWritten)
{
    StandInPortal plasma({}, StandInPortal::Answer::Success, { { "", "1", "" } });
    ASSERT_TRUE(plasma.ready());
    TempDir place;
    Fixture f(kde_session());
    f.portal.set_bus_address(plasma.address());
    // A second service beside the fixture's own, because the fixture's folder has an ordinary
    // name. It shares the fixture's portal, launcher and notices, so its script reaches the same
    // bus and its notice can be read from the fixture.
    DesktopWallpaper odd {
        place / "it's \"mine\"" / "wallpapers", f.targets, f.portal, f.launcher, f.notices, [&] { return f.session; }
    };
    odd.set_each_monitor({ { { "0", 0, 0, 8, 4 }, gfx::make_texture(gfx::Image::filled(8, 4, 1, 2, 3)) } }, {}, {});
    f.settle();
    ASSERT_EQ(plasma.scripts().size(), 1u);
    std::string sent = plasma.scripts().at(0);
    // The expected address comes from the same file_uri function that the commands offer, so this
    // checks that it is placed whole between the JSON quotes, and not how the encoding itself is
    // done.
    EXPECT_NE(sent.find("{\"0\": \""
                        + WallpaperCommands::file_uri(place / "it's \"mine\"" / "wallpapers" / "each-monitor-of-0.png")
                        + "\"}"),
              std::string::npos)
        << sent;
    EXPECT_EQ(f.notices.shown(), (std::vector<std::string> { "Wallpaper set on each monitor" }));
}

}
}
