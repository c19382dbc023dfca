// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// `lumora rotate`, run as a timer or a person runs it: against a catalog served on 127.0.0.1, with
// the desktop's programs recorded on PATH and no session bus (or a stand-in portal on a private one).
#include "ChildProcess.h"
#include "platform/services/StandInPortal.h"
#include "support/PrivateUserManager.h"
#include "support/StubHttpServer.h"
#include "support/TempDir.h"
#include "support/services/StandInPrograms.h"
#include "support/services/UnitVerifier.h"

#include "platform/gfx/Codec.h"
#include "protocol/CatalogRecords.h"
#include "protocol/PicturePaths.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

namespace lumora::host::testing {

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using lumora::testing::StubHttpServer;
using services::testing::StandInPortal;
using services::testing::StandInPrograms;

using Outcome = ChildProcess::Ran;

// Builds the phone set's full-size address, used both to serve a picture and to count how often it
// was asked for, so the two cannot drift apart.
std::string picture_path(std::int32_t id)
{
    return protocol::PicturePaths::picture_address("Lumora", protocol::Layout::Phone, protocol::PictureSize::Full, id);
}

// Pictures 1 to 6 of the phone set, each a small PNG of its own size; pictures 4 and 5 have the
// keyword "Sea". A GNOME session without a portal, whose gsettings is recorded.
class RotateCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        protocol::CatalogWriter catalog;
        for (std::int32_t id = 1; id <= 6; ++id) {
            catalog.add(id, "", "", 0, id == 4 || id == 5 ? "Sea" : "Sky", "Blue", "");
            auto png = gfx::encode_png(gfx::Image::filled(10 + id, 8, 20, 40, 200));
            server->reply("GET", picture_path(id),
                          StubHttpServer::Reply::bytes(std::string(png->begin(), png->end()), "image/png"));
        }
        server->reply("GET", "/WallpaperPhotos/LumoraPhotos/Phone.json", 200, catalog.take());
        server->reply("POST", "/Sorgular/PopuplerTumResimler.php", 200, "6;2;99;3;");
        server_url = server->base_url();
        programs.add("gsettings");
        programs.add_systemctl();
        // GNOME's portal backend, meant for GNOME alone, as Debian installs it.
        dir.write("portals/gnome.portal", "[portal]\nInterfaces=org.freedesktop.impl.portal.Wallpaper;\nUseIn=gnome\n");
    }

    Outcome run(std::vector<std::string> args, std::map<std::string, std::string> env = {})
    {
        return ChildProcess::run(options_for(std::move(args), std::move(env)), 60s);
    }

    ChildProcess::Options options_for(std::vector<std::string> args, std::map<std::string, std::string> env = {})
    {
        std::vector<std::string> argv = { (fs::path(LUMORA_BINARY_DIR) / "lumora").string(), "rotate" };
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<std::string> flags { "--server",    server_url,
                                         "--data-dir",  (dir / "data").string(),
                                         "--cache-dir", (dir / "cache").string() };
        argv.insert(argv.end(), flags.begin(), flags.end());
        ChildProcess::Options options;
        options.argv = argv;
        options.env = { { "HOME", (dir / "home").string() },
                        { "XDG_CONFIG_HOME", (dir / "config").string() },
                        { "XDG_STATE_HOME", (dir / "state").string() },
                        { "XDG_CURRENT_DESKTOP", "GNOME" },
                        { "XDG_SESSION_TYPE", "wayland" },
                        { "WAYLAND_DISPLAY", "wayland-0" },
                        { "DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/lumora-test-bus" },
                        { "XDG_DESKTOP_PORTAL_DIR", (dir / "portals").string() },
                        { "PATH", programs.path() } };
        for (auto const& [name, value] : env)
            options.env[name] = value;
        options.unset_env = { "DISPLAY", "SWAYSOCK", "XDG_RUNTIME_DIR" };
        options.output_file = dir / "out.log";
        fs::remove(options.output_file); // each run's output alone
        return options;
    }

    // The one line on standard output: it comes first, the log after it on standard error.
    static std::string said(Outcome const& o) { return o.output.substr(0, o.output.find('\n')); }

    // Writes the list into the folder that run() passes as --data-dir. The rotation's place is
    // stored elsewhere, so a test can change the list between runs without resetting the turn.
    void favourites(std::string const& list) { dir.write("data/Favori.json", list); }

    lumora::testing::TempDir dir;
    StandInPrograms programs { dir / "bin" };
    // Held by pointer so that a test can stop the server halfway through.
    std::unique_ptr<StubHttpServer> server = std::make_unique<StubHttpServer>();
    std::string server_url;
};

TEST_F(RotateCommand, SetsTheFavouritesInTurnAndGoesOnAfterOneWasRemoved)
{
    favourites("[1,2,3]");
    // Three favourites and four runs: the fourth line must be picture 1 again, which shows both
    // the order and the wrap at the end.
    std::vector<std::string> lines;
    for (int i = 0; i < 4; ++i) {
        Outcome o = run({});
        ASSERT_EQ(o.status, 0) << o.output;
        lines.push_back(said(o));
    }
    EXPECT_EQ(lines,
              (std::vector<std::string> { "Wallpaper set: home screen: 00001", "Wallpaper set: home screen: 00002",
                                          "Wallpaper set: home screen: 00003", "Wallpaper set: home screen: 00001" }));
    // Each went to the desktop, as a file of the picture's own size in the app's wallpaper folder.
    auto calls = programs.calls("gsettings");
    ASSERT_EQ(calls.size(), 8u); // picture-uri and picture-uri-dark each time
    std::string uri = calls[6].substr(calls[6].find("'file://") + 8);
    fs::path file = uri.substr(0, uri.find('\''));
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto pixels = gfx::decode_png(std::span(reinterpret_cast<std::uint8_t const*>(bytes.data()), bytes.size()));
    ASSERT_TRUE(pixels) << file;
    // 10 plus id 1.
    EXPECT_EQ(pixels->width, 11);

    // Picture 2, the next one, is no favourite any more: 3 follows; the lock screen has its own turn.
    favourites("[1,3]");
    Outcome next = run({});
    EXPECT_EQ(said(next), "Wallpaper set: home screen: 00003") << next.output;
    // GNOME's lock screen shows its background: a lock-screen set alone is refused, plainly.
    Outcome lock = run({ "--target", "lock" });
    EXPECT_EQ(lock.status, 1) << lock.output;
    EXPECT_TRUE(said(lock).starts_with("Could not set the lock screen: ")) << lock.output;
    Outcome both = run({ "--target", "both" });
    EXPECT_EQ(said(both), "Wallpaper set: home and lock screens: 00001") << both.output;

    // A damaged place starts from the beginning.
    dir.write("state/lumora/rotation.json", "{\"favourites Phone\":");
    // The JSON written above breaks off after its key and cannot be parsed; the run has to carry
    // on with the first favourite instead of failing.
    Outcome fresh = run({});
    EXPECT_EQ(said(fresh), "Wallpaper set: home screen: 00001") << fresh.output;
}

TEST_F(RotateCommand, ShuffledShowsEveryFavouriteOnceARound)
{
    favourites("[1,2,3,4]");
    // A set drops repeats, so four distinct lines from four runs mean that no favourite came
    // twice. The order itself is random and is not checked. Since each run is its own process, the
    // round has to be remembered on disk.
    std::set<std::string> round;
    for (int i = 0; i < 4; ++i) {
        Outcome o = run({ "--shuffle" });
        ASSERT_EQ(o.status, 0) << o.output;
        round.insert(said(o));
    }
    EXPECT_EQ(round.size(), 4u);
}

TEST_F(RotateCommand, WorksFromTheCacheWithTheServerStoppedAndSaysWhatIsMissingWithout)
{
    favourites("[1]");
    ASSERT_EQ(run({}).status, 0);
    Outcome again = run({});
    ASSERT_EQ(again.status, 0) << again.output;
    // Downloaded once: the second run took the disk cache's copy.
    EXPECT_EQ(server->count(picture_path(1)), 1u);

    // Nothing listens at server_url from here on, so later runs can use only what the earlier ones
    // left in the cache.
    server.reset();
    Outcome offline = run({});
    EXPECT_EQ(offline.status, 0) << offline.output;
    EXPECT_EQ(said(offline), "Wallpaper set: home screen: 00001") << offline.output;

    // Picture 1 was set last, so the turn falls to 2, which has never been downloaded.
    favourites("[1,2]");
    Outcome missing = run({});
    EXPECT_EQ(missing.status, 1) << missing.output;
    EXPECT_TRUE(said(missing).starts_with(
        "Could not set the wallpaper: picture 00002 is not in the cache and the catalog server cannot be reached"))
        << missing.output;
    // The place stays: with the server back, picture 2 is next.
    for (char const* source : { "popular", "keyword:Sea" }) {
        // Unlike the favourites, these two sources fail with the server gone even though a picture
        // is in the cache.
        Outcome needs = run({ "--from", source });
        EXPECT_EQ(needs.status, 1) << source << ": " << needs.output;
        EXPECT_NE(said(needs).find("needs the catalog server"), std::string::npos) << source << ": " << needs.output;
    }
}

TEST_F(RotateCommand, TakesThePopularOrderAndAKeywordsPictures)
{
    // The server's order, passing over 99 that the catalog does not hold.
    std::vector<std::string> popular;
    popular.reserve(4);
    // Four runs over three usable ids: 6, 2, 3, then 6 again.
    for (int i = 0; i < 4; ++i)
        popular.push_back(said(run({ "--from", "popular" })));
    EXPECT_EQ(popular,
              (std::vector<std::string> { "Wallpaper set: home screen: 00006", "Wallpaper set: home screen: 00002",
                                          "Wallpaper set: home screen: 00003", "Wallpaper set: home screen: 00006" }));
    auto const& asked = server->requests();
    // Looks at the first POST alone, since each of the runs above may have sent one.
    auto form = std::find_if(asked.begin(), asked.end(), [](auto const& r) { return r.method == "POST"; })->form();
    EXPECT_EQ(form, (StubHttpServer::Fields { { "toplamResim", "6" }, { "taploadi", "Lumorafull" } }));

    // Typed in small letters, found as the search field finds it; highest first, as home shows it.
    EXPECT_EQ(said(run({ "--from", "keyword:sea" })), "Wallpaper set: home screen: 00005");
    // Pictures 4 and 5 carry the keyword. The run before took 5, so this one goes on to 4.
    EXPECT_EQ(said(run({ "--from", "keyword:sea" })), "Wallpaper set: home screen: 00004");
    // A well-formed keyword that matches nothing ends with status 1; status 2 is kept for
    // arguments that are wrong in themselves.
    Outcome none = run({ "--from", "keyword:Desert" });
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(said(none), "No picture has the keyword \"Desert\"") << none.output;
    // This test never wrote a favourites list, so the default source has nothing to show.
    Outcome empty = run({});
    EXPECT_EQ(empty.status, 1);
    EXPECT_TRUE(said(empty).starts_with("No favourites in the Phone set")) << empty.output;
}

TEST_F(RotateCommand, WaitsForThePortalsAnswer)
{
    StandInPortal portal;
    ASSERT_TRUE(portal.ready());
    favourites("[2]");
    // Only the bus address differs from the other tests. The session is still GNOME, yet the
    // portal is expected to take over from gsettings.
    Outcome o = run({ "--target", "both" }, { { "DBUS_SESSION_BUS_ADDRESS", portal.address() } });
    ASSERT_EQ(o.status, 0) << o.output;
    EXPECT_EQ(said(o), "Wallpaper set: home and lock screens: 00002");
    auto calls = portal.calls();
    // Both screens go out in a single request marked "both", not one request for each.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].has("set-on=both"));
    EXPECT_TRUE(programs.calls("gsettings").empty());
}

// sway's list of outputs, as `swaymsg -r -t get_outputs` prints it.
std::string sway_output(char const* name, int x, int width, int height)
{
    // The mode is given as 1 by 1 on purpose of contrast with rect: the sizes checked later match
    // rect, so a size read from the mode would fail. The name is inserted without escaping and
    // must not contain quotes.
    return std::string("{\"name\":\"") + name
        + "\",\"active\":true,\"scale\":1.0,\"transform\":\"normal\",\"rect\":{\"x\":" + std::to_string(x)
        + ",\"y\":0,\"width\":" + std::to_string(width) + ",\"height\":" + std::to_string(height)
        + "},\"current_mode\":{\"width\":1,\"height\":1,\"refresh\":60000}}";
}

std::optional<gfx::Image> png_file(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses keep this from being read as a function declaration. A file that
    // cannot be opened leaves the bytes empty.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto pixels = gfx::decode_png(std::span(reinterpret_cast<std::uint8_t const*>(bytes.data()), bytes.size()));
    return pixels ? std::optional<gfx::Image>(std::move(*pixels)) : std::nullopt;
}

TEST_F(RotateCommand, SetsEachMonitorThePictureOfItsShape)
{
    // The tablet picture of 1 is red, the phone one blue: each monitor shows the set of its shape.
    auto wide = gfx::encode_png(gfx::Image::filled(80, 50, 220, 30, 30));
    server->reply(
        "GET",
        protocol::PicturePaths::picture_address("Lumora", protocol::Layout::Tablet, protocol::PictureSize::Full, 1),
        StubHttpServer::Reply::bytes(std::string(wide->begin(), wide->end()), "image/png"));
    favourites("[1]");
    programs.add_printing("swaymsg",
                          "[" + sway_output("DP-1", 0, 64, 40) + "," + sway_output("DP-2", 64, 30, 48) + "]");
    std::map<std::string, std::string> sway { { "XDG_CURRENT_DESKTOP", "sway" },
                                              { "SWAYSOCK", "/run/user/1000/sway-ipc.sock" } };
    Outcome o = run({ "--target", "each-monitor" }, sway);
    ASSERT_EQ(o.status, 0) << o.output;
    EXPECT_TRUE(said(o).starts_with("Wallpaper set on each monitor")) << o.output;
    EXPECT_NE(said(o).find("00001"), std::string::npos) << o.output;

    auto calls = programs.calls("swaymsg");
    ASSERT_EQ(calls.size(), 3u) << o.output;
    struct Expected {
        char const* output;
        int width;
        int height;
        std::uint8_t red;
    } const monitors[] { { "DP-1", 64, 40, 220 }, { "DP-2", 30, 48, 20 } };
    for (std::size_t i = 0; i < 2; ++i) {
        std::string const& call = calls[1 + i];
        std::string start = std::string("[output][\"") + monitors[i].output + "\"][bg][\"";
        ASSERT_TRUE(call.starts_with(start)) << call;
        std::string file = call.substr(start.size(), call.find("\"]", start.size()) - start.size());
        auto pixels = png_file(file);
        ASSERT_TRUE(pixels) << file;
        EXPECT_EQ(pixels->width, monitors[i].width) << call;
        EXPECT_EQ(pixels->height, monitors[i].height) << call;
        EXPECT_EQ(pixels->pixel(pixels->width / 2, pixels->height / 2)[0], monitors[i].red) << call;
    }

    // A desktop reporting a monitor larger than any picture may be (sway's scale makes it larger
    // still) is refused with the reason, before anything is fetched or sized.
    std::string huge = sway_output("DP-1", 0, 100000, 100000);
    huge.replace(huge.find("\"scale\":1.0"), 11, "\"scale\":2.0");
    programs.add_printing("swaymsg", "[" + huge + "," + sway_output("DP-2", 100000, 30, 48) + "]");
    Outcome refused = run({ "--target", "each-monitor" }, sway);
    EXPECT_EQ(refused.status, 1) << refused.output;
    EXPECT_EQ(said(refused),
              "Could not set a picture on each monitor: monitor DP-1 reports 200000x200000 pixels, "
              "more than a wallpaper may have (16384 a side, 100000000 in all)")
        << refused.output;

    // A desktop that cannot name its monitors says so, and nothing is set.
    Outcome unknown = run({ "--target", "each-monitor" }, { { "XDG_CURRENT_DESKTOP", "Hyprland" } });
    EXPECT_EQ(unknown.status, 1) << unknown.output;
    EXPECT_TRUE(said(unknown).starts_with("Could not set a picture on each monitor")) << unknown.output;
}

// Where the server has pictures at any size: the first monitor's pixels for one picture, each
// monitor's own for each monitor (a size below the route's smallest side takes its set's picture).
TEST_F(RotateCommand, AsksTheServerForTheMonitorsPixels)
{
    server->on_prefix("GET", "/WallpaperPhotos/LumoraPhotos/Fit/", [](StubHttpServer::Request const& r) {
        std::smatch m;
        static std::regex const shape(R"(/Fit/(\d+)x(\d+)/1\.jpg$)");
        if (!std::regex_search(r.path, m, shape))
            return StubHttpServer::Reply::text("not found", 404);
        auto png = gfx::encode_png(gfx::Image::filled(std::stoi(m[1]), std::stoi(m[2]), 5, 250, 5));
        return StubHttpServer::Reply::bytes(std::string(png->begin(), png->end()), "image/png");
    });
    favourites("[1]");
    programs.add_printing("swaymsg",
                          "[" + sway_output("DP-1", 0, 320, 180) + "," + sway_output("DP-2", 320, 30, 48) + "]");
    std::map<std::string, std::string> sway { { "XDG_CURRENT_DESKTOP", "sway" },
                                              { "SWAYSOCK", "/run/user/1000/sway-ipc.sock" } };
    struct Expected {
        int width, height;
        std::uint8_t green;
    };
    auto picture_in = [](std::string const& call) {
        std::string start = "][bg][\"";
        auto at = call.find(start);
        std::string file = call.substr(at + start.size(), call.find("\"]", at + start.size()) - at - start.size());
        return png_file(file);
    };
    Outcome one = run({}, sway);
    ASSERT_EQ(one.status, 0) << one.output;
    auto calls = programs.calls("swaymsg");
    ASSERT_FALSE(calls.empty());
    auto set = picture_in(calls.back());
    ASSERT_TRUE(set) << calls.back();
    EXPECT_EQ(set->width, 320);
    EXPECT_EQ(set->height, 180);
    EXPECT_EQ(set->pixel(160, 90)[1], 250);

    Outcome each = run({ "--target", "each-monitor" }, sway);
    ASSERT_EQ(each.status, 0) << each.output;
    calls = programs.calls("swaymsg");
    ASSERT_GE(calls.size(), 2u);
    Expected const monitors[] { { 320, 180, 250 }, { 30, 48, 40 } };
    for (std::size_t i = 0; i < 2; ++i) {
        auto pixels = picture_in(calls[calls.size() - 2 + i]);
        ASSERT_TRUE(pixels) << calls[calls.size() - 2 + i];
        EXPECT_EQ(pixels->width, monitors[i].width);
        EXPECT_EQ(pixels->height, monitors[i].height);
        EXPECT_EQ(pixels->pixel(pixels->width / 2, pixels->height / 2)[1], monitors[i].green);
    }
}

// A picture smaller than the monitor is shown larger than it is: the line says so with the pixels,
// as the app's notice does; one that covers the monitor gets the plain line.
TEST_F(RotateCommand, APictureShownLargerThanItIsIsToldOnTheLine)
{
    favourites("[1]");
    struct Case {
        int width, height;
        std::string line;
    } const cases[] = {
        { 320, 180,
          "Wallpaper set: home screen: the picture is shown larger than it is (320x180 from 11x6) (picture 00001)" },
        { 8, 5, "Wallpaper set: home screen: 00001" },
    };
    std::map<std::string, std::string> sway { { "XDG_CURRENT_DESKTOP", "sway" },
                                              { "SWAYSOCK", "/run/user/1000/sway-ipc.sock" } };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.line);
        programs.add_printing("swaymsg", "[" + sway_output("DP-1", 0, c.width, c.height) + "]");
        Outcome o = run({}, sway);
        ASSERT_EQ(o.status, 0) << o.output;
        EXPECT_EQ(said(o), c.line) << o.output;
    }
}

TEST_F(RotateCommand, InstallsAndRemovesTheTimer)
{
    Outcome on = run({ "--every", "3h", "--shuffle", "--from", "keyword:New York" });
    ASSERT_EQ(on.status, 0) << on.output;
    EXPECT_EQ(said(on),
              "Wallpaper changes every 3 h (" + (dir / "config/systemd/user/lumora-rotate.timer").string() + ")");
    std::string service = dir.read("config/systemd/user/lumora-rotate.service");
    std::string exec = (fs::path(LUMORA_BINARY_DIR) / "lumora").lexically_normal().string()
        + " rotate --from \"keyword:New York\" --target home --shuffle --server " + server_url + " --data-dir "
        + (dir / "data").string() + " --cache-dir " + (dir / "cache").string();
    EXPECT_NE(service.find("\nExecStart=" + exec + "\n"), std::string::npos) << service;
    if (auto said = services::testing::verify_user_units(
            { dir / "config/systemd/user/lumora-rotate.service", dir / "config/systemd/user/lumora-rotate.timer" },
            dir / "runtime")) {
        EXPECT_EQ(*said, "") << service;
    }
    EXPECT_NE(dir.read("config/systemd/user/lumora-rotate.timer").find("OnUnitActiveSec=3h"), std::string::npos);
    EXPECT_EQ(programs.calls("systemctl"),
              (std::vector<std::string> {
                  "[--user][daemon-reload]",
                  "[--user][show][--property=LoadState][--value][lumora-rotate.service][lumora-rotate.timer]",
                  "[--user][enable][--now][lumora-rotate.timer]" }));

    Outcome off = run({ "--stop" });
    ASSERT_EQ(off.status, 0) << off.output;
    EXPECT_EQ(said(off), "Wallpaper rotation is off");
    EXPECT_FALSE(fs::exists(dir / "config/systemd/user/lumora-rotate.timer"));
    EXPECT_FALSE(fs::exists(dir / "config/systemd/user/lumora-rotate.service"));

    programs.add("systemctl", 1, "Failed to connect to bus: No medium found");
    Outcome refused = run({ "--every", "daily" });
    EXPECT_EQ(refused.status, 1) << refused.output;
    EXPECT_NE(said(refused).find("Wallpaper rotation not turned on: `systemctl --user daemon-reload` failed"),
              std::string::npos)
        << refused.output;

    struct Case {
        std::vector<std::string> args;
        char const* says;
    };
    Case const bad[] {
        { { "--every", "weekly" }, "--every weekly" },
        { { "--from", "keyword:" }, "--from keyword:" },
        { { "--target", "moon" }, "--target moon" },
        { { "--every", "1h", "--stop" }, "one at a time" },
    };
    for (auto const& c : bad) {
        Outcome o = run(c.args);
        EXPECT_EQ(o.status, 2) << c.says << ": " << o.output;
        EXPECT_NE(o.output.find(c.says), std::string::npos) << o.output;
    }
}

// Files far larger than their kind may be (sparse: they take no disk) are refused from their size
// and never read: a rotation.json, a timer unit at --stop, and a cache entry claiming 10 GiB whose
// blob is that large and pinned as the wallpaper (which, counted, would also push every other
// entry out of the cache).
TEST_F(RotateCommand, FilesTooLargeForTheirKindAreRefusedNotRead)
{
    favourites("[1,2]");
    ASSERT_EQ(run({}).status, 0);
    fs::path const state = dir / "state/lumora/rotation.json";
    fs::resize_file(state, std::uintmax_t { 3 } << 30);
    Outcome fresh = run({});
    ASSERT_EQ(fresh.status, 0) << fresh.output;
    EXPECT_EQ(said(fresh), "Wallpaper set: home screen: 00001") << fresh.output;
    EXPECT_NE(fresh.output.find("too large (3221225472 bytes, at most 1048576)"), std::string::npos) << fresh.output;

    // Picture 1 is the wallpaper, pinned in the cache; its entry now claims 10 GiB, and its blob has them.
    std::string const address = server_url + picture_path(1);
    fs::path entry;
    for (auto const& file : fs::directory_iterator(dir / "cache/replies/entries"))
        if (dir.read(fs::relative(file.path(), dir.path()).string()).find(address) != std::string::npos)
            entry = file.path();
    ASSERT_FALSE(entry.empty());
    std::string text = dir.read(fs::relative(entry, dir.path()).string());
    std::istringstream lines(text);
    std::vector<std::string> parts;
    for (std::string line; std::getline(lines, line);)
        parts.push_back(line);
    ASSERT_EQ(parts.size(), 6u) << text;
    std::string const ten_gib = std::to_string(std::uintmax_t { 10 } << 30);
    std::ofstream(entry, std::ios::trunc) << parts[0] << "\n"
                                          << parts[1] << "\n"
                                          << parts[2] << "\n"
                                          << ten_gib << "\n"
                                          << parts[4] << "\n"
                                          << parts[5] << "\n";
    fs::resize_file(dir / "cache/replies/blobs" / parts[2], std::uintmax_t { 10 } << 30);
    Outcome again = run({});
    ASSERT_EQ(again.status, 0) << again.output;
    EXPECT_EQ(said(again), "Wallpaper set: home screen: 00002") << again.output;
    // Picture 2, kept by the earlier run and unpinned, is still in the cache: nothing was evicted for it.
    std::size_t const asked = server->count(picture_path(2));
    favourites("[2]");
    ASSERT_EQ(run({}).status, 0);
    EXPECT_EQ(server->count(picture_path(2)), asked);

    ASSERT_EQ(run({ "--every", "3h" }).status, 0);
    fs::resize_file(dir / "config/systemd/user/lumora-rotate.timer", std::uintmax_t { 3 } << 30);
    Outcome off = run({ "--stop" });
    EXPECT_EQ(off.status, 0) << off.output;
    EXPECT_FALSE(fs::exists(dir / "config/systemd/user/lumora-rotate.timer"));
}

// Lumora removes only files it made: a cache folder given with files of someone else's in an
// "entries" folder keeps them, a symbolic link for the cache's own "entries" is never followed, and
// a failed --every leaves a service unit that was there before, or a folder of that name, as it was.
TEST_F(RotateCommand, RemovesOnlyWhatItMade)
{
    favourites("[1]");
    dir.write("cache/entries/notes.txt", "a user's notes");
    dir.write("elsewhere/notes.txt", "more notes");
    ASSERT_EQ(run({}).status, 0);
    EXPECT_EQ(dir.read("cache/entries/notes.txt"), "a user's notes");
    // The cache's own "entries" becomes a link to another folder.
    fs::remove_all(dir / "cache/replies/entries");
    fs::create_directory_symlink(dir / "elsewhere", dir / "cache/replies/entries");
    Outcome o = run({});
    ASSERT_EQ(o.status, 0) << o.output;
    EXPECT_EQ(dir.read("cache/entries/notes.txt"), "a user's notes");
    EXPECT_EQ(dir.read("elsewhere/notes.txt"), "more notes");
    EXPECT_NE(
        o.output.find("Cache: not using " + (dir / "cache/replies").string() + ": its entries is not a plain folder"),
        std::string::npos)
        << o.output;

    programs.add("systemctl", 1, "Failed to connect to bus: No medium found");
    std::string const theirs = "[Service]\nExecStart=/usr/bin/true\n";
    dir.write("config/systemd/user/lumora-rotate.service", theirs);
    Outcome refused = run({ "--every", "daily" });
    EXPECT_EQ(refused.status, 1) << refused.output;
    EXPECT_EQ(dir.read("config/systemd/user/lumora-rotate.service"), theirs);
    EXPECT_FALSE(fs::exists(dir / "config/systemd/user/lumora-rotate.timer"));

    fs::remove(dir / "config/systemd/user/lumora-rotate.service");
    fs::create_directories(dir / "config/systemd/user/lumora-rotate.service");
    programs.add_systemctl();
    Outcome folder = run({ "--every", "daily" });
    EXPECT_EQ(folder.status, 1) << folder.output;
    EXPECT_TRUE(fs::is_directory(dir / "config/systemd/user/lumora-rotate.service"));
    EXPECT_FALSE(fs::exists(dir / "config/systemd/user/lumora-rotate.timer"));
}

// A keyword that is not UTF-8 would make systemd skip the ExecStart line: it is refused, and so
// is a unit that systemd says it did not take.
TEST_F(RotateCommand, RefusesUnitsSystemdWouldNotTake)
{
    Outcome bytes = run({ "--every", "1h", "--from", "keyword:Sea\xff" });
    EXPECT_EQ(bytes.status, 1) << bytes.output;
    EXPECT_NE(said(bytes).find("not UTF-8 text (keyword:Sea\\xff)"), std::string::npos) << bytes.output;
    EXPECT_FALSE(fs::exists(dir / "config/systemd/user/lumora-rotate.service"));

    programs.add_systemctl(0, "bad-setting");
    Outcome bad = run({ "--every", "1h" });
    EXPECT_EQ(bad.status, 1) << bad.output;
    EXPECT_NE(said(bad).find("systemd did not take the units (load state \"bad-setting\")"), std::string::npos)
        << bad.output;
    EXPECT_FALSE(fs::exists(dir / "config/systemd/user/lumora-rotate.service"));
    EXPECT_FALSE(fs::exists(dir / "config/systemd/user/lumora-rotate.timer"));
}

// Two rotations at the same time (a timer's and a person's) take turns on rotation.json: each
// sets the next picture, not both the same one.
TEST_F(RotateCommand, TwoRotationsAtOnceTakeTurns)
{
    favourites("[1,2,3]");
    // A desktop that takes a while to set, so that the two runs overlap.
    std::ofstream(programs.folder() / "gsettings", std::ios::trunc) << "#!/bin/sh\n/bin/sleep 0.5\nexit 0\n";
    std::vector<ChildProcess> children;
    for (char const* out : { "first.log", "second.log" }) {
        auto options = options_for({});
        options.output_file = dir / out;
        std::string error;
        auto child = ChildProcess::start(options, error);
        ASSERT_TRUE(child) << error;
        children.push_back(std::move(*child));
    }
    std::set<std::string> set;
    for (auto& child : children)
        EXPECT_EQ(child.wait(60s), 0);
    for (char const* out : { "first.log", "second.log" }) {
        std::string const output = dir.read(out);
        set.insert(output.substr(0, output.find('\n')));
    }
    EXPECT_EQ(set,
              (std::set<std::string> { "Wallpaper set: home screen: 00001", "Wallpaper set: home screen: 00002" }));
    EXPECT_EQ(said(run({})), "Wallpaper set: home screen: 00003");
}

// With a real user manager (systemd --user in a mount namespace of its own, as a login has one),
// the units lumora writes load, and the manager's answer about them is read as it prints it.
TEST_F(RotateCommand, ARealUserManagerTakesTheUnits)
{
    if (::geteuid() != 0 || !fs::exists("/lib/systemd/systemd") || !fs::exists("/usr/bin/unshare"))
        GTEST_SKIP() << "a private user manager needs root, systemd and unshare";
    fs::create_directories(dir / "runtime");
    fs::permissions(dir / "runtime", fs::perms::owner_all);
    // The manager runs while the command does, in a namespace where it finds a /run/systemd/system.
    std::string const script = std::string(lumora::testing::private_run_for_user_manager)
        + " || exit 90\n"
          "/lib/systemd/systemd --user >/dev/null 2>&1 & manager=$!\n"
          "while [ ! -S \"$XDG_RUNTIME_DIR/systemd/private\" ] && kill -0 $manager; do sleep 0.05; done\n"
          "\"$@\"; status=$?\n"
          "systemctl --user is-enabled lumora-rotate.timer\n"
          "kill $manager; exit $status\n";
    auto options = options_for({ "--every", "3h" },
                               { { "PATH", "/usr/bin:/bin" }, { "XDG_RUNTIME_DIR", (dir / "runtime").string() } });
    std::vector<std::string> argv {
        "/usr/bin/unshare", "-m", "--propagation", "private", "/bin/sh", "-c", script, "sh"
    };
    argv.insert(argv.end(), options.argv.begin(), options.argv.end());
    options.argv = argv;
    options.unset_env.erase(std::remove(options.unset_env.begin(), options.unset_env.end(), "XDG_RUNTIME_DIR"),
                            options.unset_env.end());
    std::string error;
    auto child = ChildProcess::start(options, error);
    ASSERT_TRUE(child) << error;
    auto status = child->wait(60s);
    std::string const output = dir.read("out.log");
    if (status == 90)
        GTEST_SKIP() << "no private /run here: " << output;
    ASSERT_EQ(status, 0) << output;
    EXPECT_TRUE(output.starts_with("Wallpaper changes every 3 h")) << output;
    EXPECT_NE(output.find("\nenabled\n"), std::string::npos) << output;
}

}

}
