// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The lumora program's run options and exit statuses, run as a person would run it (headless, sound
// on through SDL's dummy audio driver, on a server address where nothing listens, so nothing
// leaves the machine).
#include "ChildProcess.h"
#include "support/ServerProcess.h"
#include "support/TempDir.h"

#include "platform/gfx/Codec.h"
#include "platform/store/Files.h"

#include <gtest/gtest.h>

#include <functional>

namespace lumora::host::testing {

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

using Outcome = ChildProcess::Ran;

Outcome run_lumora(lumora::testing::TempDir const& dir, std::vector<std::string> args, bool with_display = false,
                   std::string server = "http://127.0.0.1:1/")
{
    std::vector<std::string> argv = { (fs::path(LUMORA_BINARY_DIR) / "lumora").string(),
                                      "--server",
                                      server,
                                      "--data-dir",
                                      (dir / "data").string(),
                                      "--cache-dir",
                                      (dir / "cache").string() };
    argv.insert(argv.end(), args.begin(), args.end());
    ChildProcess::Options options;
    options.argv = argv;
    options.env = { { "XDG_CONFIG_HOME", (dir / "config").string() }, { "SDL_AUDIODRIVER", "dummy" } };
    if (!with_display)
        options.unset_env = { "DISPLAY", "WAYLAND_DISPLAY" };
    options.output_file = dir / "out.log";
    return ChildProcess::run(options, 60s);
}

}

TEST(ProgramTest, ExitStatusesSayWhatWentWrong)
{
    lumora::testing::TempDir dir;
    auto bad_script = dir.write("bad.script", "wait 0.1\njump 3\n");
    auto missing_object = dir.write("missing.script", "wait 0.3\ntap NoSuchButton\n");
    auto fine = dir.write("fine.script", "wait 0.3\nquit\n");
    struct Case {
        char const* name;
        std::vector<std::string> args;
        int status;
        char const* says;
    };
    Case const cases[] {
        { "help", { "--help" }, 0, "--script FILE" },
        { "unknown flag", { "--bogus" }, 2, "bogus" },
        { "unknown scene", { "--headless", "--first-scene", "Nowhere" }, 2, "Nowhere" },
        { "no display and no --headless", {}, 1, "xvfb-run" },
        { "script that cannot be read",
          { "--headless", "--script", (dir / "none.script").string() },
          3,
          "cannot read the script" },
        { "script with a bad line", { "--headless", "--script", bad_script.string() }, 3, "line 2" },
        { "script that taps nothing", { "--headless", "--script", missing_object.string() }, 3, "NoSuchButton" },
        { "script that ends well", { "--headless", "--script", fine.string() }, 0, "" },
    };
    for (auto const& c : cases) {
        Outcome r = run_lumora(dir, c.args);
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.name << ": " << r.output;
    }
}

// --dump-tree prints the first main scene's tree alone and quits, with no display to open a window
// on (it needs none); --screenshot with --quit-after writes the last frame as a PNG of the window's
// size.
TEST(ProgramTest, DumpTreeAndScreenshot)
{
    lumora::testing::TempDir dir;
    Outcome dump = run_lumora(dir, { "--dump-tree" });
    ASSERT_EQ(dump.status, 0) << dump.output;
    EXPECT_EQ(dump.output.rfind("Canvas shown=1 active=1 rect=0,0,540,960", 0), 0u) << dump.output.substr(0, 300);
    EXPECT_NE(dump.output.find("OyunAdiTxt shown=1 active=1"), std::string::npos);

    auto shot = dir / "shot.png";
    Outcome run = run_lumora(
        dir, { "--headless", "--first-scene", "Yatay", "--quit-after", "0.5", "--screenshot", shot.string() });
    ASSERT_EQ(run.status, 0) << run.output;
    auto bytes = store::read_file(shot);
    ASSERT_TRUE(bytes.ok()) << "no screenshot written";
    auto image = gfx::decode_png(std::span(reinterpret_cast<std::uint8_t const*>(bytes->data()), bytes->size()));
    ASSERT_TRUE(image.ok());
    EXPECT_EQ(image->width, 1280);
    EXPECT_EQ(image->height, 800);
}

// --quit-after ends the run on time even when the app has nothing left to do: against a real
// server everything is loaded and shown (and the sounds closed) within the run, and an idle host
// sleeps until something is
// due (without the quit moment among them it slept forever).
TEST(ProgramTest, QuitAfterEndsAnAppThatHasGoneIdle)
{
    lumora::testing::TempDir dir;
    ASSERT_EQ(lumora::testing::ServerProcess::seed(dir / "root", dir / "db.sqlite", 12, dir / "seed.log", false), 0);
    std::string why;
    lumora::testing::ServerProcess::Options serve;
    serve.root = dir / "root";
    serve.db = dir / "db.sqlite";
    auto server = lumora::testing::ServerProcess::serve(serve, why);
    ASSERT_TRUE(server) << why;
    auto shot = dir / "shot.png";
    Outcome run
        = run_lumora(dir, { "--headless", "--quit-after", "6", "--screenshot", shot.string() }, false, server->url());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(fs::exists(shot));
}

// Every way out of the app ends it with status 0 while its sounds are playing: the scene's sound
// sources stop their channels as the scene goes, on a mixer that is still open.
TEST(ProgramTest, EveryWayOutEndsWellWithSoundOn)
{
    lumora::testing::TempDir dir;
    // A walk that does not quit where it should fails on its last line: that log line never comes.
    // Once the user has rated the app, the back key on the home screen quits at once.
    auto rated = [&dir] { dir.write("data/prefs.json", "{\"OylamaDurum\":1}"); };
    auto unrated = [&dir] { std::filesystem::remove(dir / "data" / "prefs.json"); };
    struct Case {
        char const* name;
        std::function<void()> prepare;
        std::vector<std::string> args;
    };
    Case const cases[] {
        { "tree dump", unrated, { "--headless", "--dump-tree" } },
        { "back key",
          rated,
          { "--headless", "--script",
            dir.write("back.script", "wait 0.5\nkey back\nwait-log no such line\n").string() } },
        { "quit button",
          unrated,
          { "--headless", "--script",
            dir.write("quit.script", "wait 0.5\nkey back\ntap QuitButton\nwait-log no such line\n").string() } },
        { "end of the script", unrated, { "--headless", "--script", dir.write("end.script", "wait 0.5\n").string() } },
    };
    for (auto const& c : cases) {
        c.prepare();
        Outcome r = run_lumora(dir, c.args);
        EXPECT_EQ(r.status, 0) << c.name << ": " << r.output;
        EXPECT_EQ(r.output.find("Audio: no audio device"), std::string::npos) << c.name << ": the sound was not on";
    }
}

}
