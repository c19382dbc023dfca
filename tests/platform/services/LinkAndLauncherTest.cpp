// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "StandInPortal.h"

#include "platform/core/Log.h"
#include "platform/services/links/DesktopLinkOpener.h"
#include "support/services/StandInPrograms.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace lumora::services {
namespace {

using lumora::testing::ScopedEnv;
using lumora::testing::TempDir;
using services::testing::StandInPortal;
using services::testing::StandInPrograms;

// Drives both objects until neither has work left. They share one loop because a portal request
// that fails can lead to a program being started, so the launcher may be idle at first and busy
// later. After ten seconds it returns without reporting anything, and the caller's expectations
// then show what did not finish.
void settle(DesktopPortal& portal, ProcessLauncher& launcher)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((portal.pending() > 0 || launcher.running() > 0) && std::chrono::steady_clock::now() < until) {
        portal.poll(std::chrono::milliseconds(20));
        launcher.poll(std::chrono::milliseconds(20));
    }
}

TEST(DesktopLinkOpener, OnlyWebAddressesWithAHost)
{
    struct Case {
        char const* url;
        bool ok;
    } cases[] = {
        { "https://play.example/store/apps/dev?id=42", true },
        { "http://example.org", true },
        { "http://127.0.0.1:8787/x", true },
        { "https://[::1]:8080/", true },
        { "https://", false },
        { "https://:80/", false },
        { "https://user@evil.example/", false },
        { "http://exa mple.org", false },
        { "http://example.org/\n", false },
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "HTTPS://EXAMPLE.ORG", true },
        { "hTtP://example.org/a", true },
        { "http://example.org:99999/", false },
        { "http://example.org:0/", false },
        { "-e http://x", false },
        { "", false },
    };
    for (auto const& c : cases)
        EXPECT_EQ(DesktopLinkOpener::is_web_address(c.url), c.ok) << c.url;
}

TEST(DesktopLinkOpener, UsesThePortalElseXdgOpenAndRefusesTheRest)
{
    TempDir dir;
    StandInPrograms programs { dir / "bin" };
    programs.add("xdg-open");
    ScopedEnv path("PATH", programs.path());
    {
        DesktopPortal portal;
        // Nothing listens at this address, so the portal request fails and the opener has to fall
        // back to xdg-open.
        portal.set_bus_address("unix:path=/nonexistent/lumora-test-bus");
        ProcessLauncher launcher;
        DesktopLinkOpener opener(portal, launcher);
        Log::instance().clear();
        EXPECT_FALSE(opener.open("file:///home/x/.ssh/id_rsa"));
        // True means that the address was accepted, not that it was opened; the outcome is known
        // only after polling.
        EXPECT_TRUE(opener.open("https://store.example/dev"));
        settle(portal, launcher);
        // Each argument is recorded in its own brackets. The single entry also shows that the
        // refused file address never reached the program.
        EXPECT_EQ(programs.calls("xdg-open"), (std::vector<std::string> { "[https://store.example/dev]" }));
        EXPECT_TRUE(Log::instance().contains("link: refused: not an http or https address with a host"));
        EXPECT_TRUE(Log::instance().contains("link: xdg-open: ok"));
    }
    {
        StandInPortal stand_in;
        ASSERT_TRUE(stand_in.ready());
        DesktopPortal portal;
        portal.set_bus_address(stand_in.address());
        ProcessLauncher launcher;
        DesktopLinkOpener opener(portal, launcher);
        EXPECT_TRUE(opener.open("https://store.example/other"));
        settle(portal, launcher);
        auto calls = stand_in.calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].method, "OpenURI");
        EXPECT_EQ(calls[0].texts, (std::vector<std::string> { "", "https://store.example/other" }));
        EXPECT_EQ(programs.calls("xdg-open").size(), 1u); // only the earlier one
    }
}

// What cannot be opened is told to the user in words: a refused address, no program to open
// links with, a file that is gone.
TEST(DesktopLinkOpener, WhatCannotBeOpenedIsToldInANotice)
{
    TempDir dir;
    StandInPrograms programs { dir / "bin" }; // no xdg-open in it
    ScopedEnv path("PATH", programs.path());
    DesktopPortal portal;
    portal.set_bus_address("unix:path=/nonexistent/lumora-test-bus");
    ProcessLauncher launcher;
    NoticeBoard notices;
    DesktopLinkOpener opener(portal, launcher, &notices);
    EXPECT_FALSE(opener.open("javascript:alert(1)"));
    EXPECT_TRUE(opener.open("https://store.example/dev"));
    // Settling here fixes the order of the notices: the failed launch is reported during polling,
    // and must come before the one for the missing file.
    settle(portal, launcher);
    // The file was never created. No polling follows, so the notice has to be posted within this
    // call.
    opener.show_in_folder(dir / "gone.jpg");
    EXPECT_EQ(notices.shown(),
              (std::vector<std::string> {
                  "Could not open the link: it is not a web address",
                  "Could not open the link: there is no program here to open it with; install xdg-utils",
                  "Could not open the link: the file is no longer there",
              }));
}

TEST(ProcessLauncher, ArgumentsReachTheProgramAsTheyAreAndTheEndIsReported)
{
    TempDir dir;
    StandInPrograms programs { dir / "bin" };
    programs.add("tool", 2, "went wrong");
    ScopedEnv path("PATH", programs.path());
    ProcessLauncher launcher;
    std::optional<ProcessResult> result;
    // The arguments hold a space, a command substitution, a separator and quotes, all of which a
    // shell would interpret. They must arrive as exactly four arguments, with "a b" still in one
    // piece.
    ASSERT_TRUE(
        launcher.run({ "tool", "a b", "$(touch hacked)", ";", "'\"" }, [&](ProcessResult const& r) { result = r; })
            .ok());
    EXPECT_FALSE(result); // never inside run()
    // Waits for the callback itself, which runs from poll(); the time limit keeps a lost result
    // from hanging the test.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!result && std::chrono::steady_clock::now() < until)
        launcher.poll(std::chrono::milliseconds(20));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->exit_code, 2);
    EXPECT_EQ(result->describe(), "exit status 2: went wrong");
    EXPECT_EQ(programs.calls("tool"), (std::vector<std::string> { "[a b][$(touch hacked)][;]['\"]" }));
    // A shell would have run the substitution and left this file in the current folder.
    EXPECT_FALSE(std::filesystem::exists("hacked"));

    // A program that cannot be found is reported through the return value, so the callback fails
    // the test if it is called.
    auto refused = launcher.run({ "no-such-tool" }, [](ProcessResult const&) { FAIL(); });
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().kind, LaunchError::Kind::NotFound);
    EXPECT_EQ(refused.error().program, "no-such-tool");
    // An empty PATH entry is the current folder: a program is never taken from there.
    EXPECT_FALSE(ProcessLauncher::find_program("tool", ":/nonexistent"));
    // A folder that does not exist is skipped and the search goes on to the next entry.
    EXPECT_EQ(ProcessLauncher::find_program("tool", "/nonexistent:" + programs.folder().string()),
              programs.folder() / "tool");
}

TEST(ProcessLauncher, TheProgramGetsNoneOfTheAppsOpenDescriptors)
{
    TempDir dir;
    // A descriptor the app holds without close-on-exec, as some libraries open theirs.
    int held = ::open(dir.write("held", "x").c_str(), O_RDONLY);
    // Numbers 0 to 2 are the standard streams, which the program may rightly have open, so the
    // probe proves something only for a higher number. This also catches a failed open, which
    // gives -1.
    ASSERT_GE(held, 3);
    // The script looks at its own descriptors under /proc, where $$ is its process id. With held
    // equal to 5 it exits with 1 if /proc/<pid>/fd/5 exists, with 2 if standard error is missing,
    // and otherwise with 0.
    std::filesystem::path probe = dir.write("bin/probe",
                                            "#!/bin/sh\n[ -e /proc/$$/fd/" + std::to_string(held)
                                                + " ] && exit 1\n[ -e /proc/$$/fd/2 ] || exit 2\nexit 0\n");
    // The script is started directly, so its file needs the execute permission.
    std::filesystem::permissions(probe, std::filesystem::perms::owner_all);
    ProcessLauncher launcher;
    std::optional<ProcessResult> result;
    ASSERT_TRUE(launcher.run({ probe.string() }, [&](ProcessResult const& r) { result = r; }).ok());
    // The descriptor is closed only after this wait; closing it sooner could let the probe pass
    // simply because there was nothing left to inherit.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!result && std::chrono::steady_clock::now() < until)
        launcher.poll(std::chrono::milliseconds(20));
    ::close(held);
    // Separates a run that never reported from one that reported a wrong status, and guards the
    // access below.
    ASSERT_TRUE(result);
    EXPECT_EQ(result->exit_code, 0) << "1: the app's descriptor reached the program; 2: its standard error was closed";
}

}
}
