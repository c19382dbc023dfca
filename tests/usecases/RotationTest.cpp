// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// Where a wallpaper rotation stands between runs, and the systemd user units that run it.
#include "usecases/RotationInterval.h"
#include "usecases/RotationState.h"
#include "usecases/RotationTimer.h"
#include "platform/services/links/ProcessLauncher.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "support/services/StandInPrograms.h"
#include "support/services/UnitVerifier.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <set>

namespace lumora {
namespace {

using lumora::testing::ScopedEnv;
using lumora::testing::TempDir;
using services::testing::StandInPrograms;
using Ids = std::vector<std::int32_t>;

// One run after another, each from the state the last one wrote, as separate runs of the program.
struct Runs {
    TempDir dir;
    // Made from dir, so it must be declared after it.
    std::filesystem::path file = RotationState::file_in(dir / "state");
    // A fixed seed keeps the shuffled runs the same from one test run to the next.
    Random random { 7 };

    // Reads the state afresh, picks the next picture, records it and writes the state back, so
    // that nothing but the file carries over between calls. The place is a reference into the
    // state: took() has to come before write(), or the next run would pick the same picture again.
    std::int32_t next(Ids const& now, bool shuffled = false)
    {
        RotationState state = RotationState::read(file);
        RotationPlace& place = state.place("favourites Phone");
        std::int32_t id = shuffled ? place.next_shuffled(now, random) : place.next_in_order(now);
        place.took(id, now, shuffled);
        EXPECT_TRUE(state.write(file));
        return id;
    }
};

TEST(Rotation, GoesThroughTheListInOrderAndRoundAgainAcrossRuns)
{
    Runs runs;
    Ids got;
    // Four runs over three pictures: the fourth wraps round to the first.
    for (int i = 0; i < 4; ++i)
        got.push_back(runs.next({ 1, 2, 3 }));
    EXPECT_EQ(got, (Ids { 1, 2, 3, 1 }));
}

TEST(Rotation, GoesOnFromTheNextPictureStillThereWhenTheListChanged)
{
    struct Case {
        char const* name;
        Ids before;
        int runs_before; // pictures set from `before`
        Ids after;
        std::int32_t next;
    };
    // The picture last shown may be gone, so its position has to come from the order saved with
    // it. With 1, 2, 3, 4 and two runs, 2 was last; when 2 and 3 are both removed, the search goes
    // on past 3 to 4. When nothing after it is left, it starts again at the head of the new list.
    Case const cases[] {
        { "the last one removed", { 1, 2, 3, 4 }, 2, { 1, 3, 4 }, 3 },
        { "the last and the next removed", { 1, 2, 3, 4 }, 2, { 1, 4 }, 4 },
        { "everything after the last removed", { 1, 2, 3, 4 }, 2, { 1 }, 1 },
        { "the last at the end removed", { 1, 2, 3 }, 3, { 1, 2 }, 1 },
        { "a picture before it removed", { 1, 2, 3, 4 }, 2, { 2, 3, 4 }, 3 },
        { "a new picture added after it", { 1, 2 }, 1, { 1, 5, 2 }, 5 },
        { "all new pictures", { 1, 2 }, 1, { 8, 9 }, 8 },
    };
    for (auto const& c : cases) {
        // Fresh state for each case, so that no place is carried over from the one before.
        Runs runs;
        for (int i = 0; i < c.runs_before; ++i)
            runs.next(c.before);
        EXPECT_EQ(runs.next(c.after), c.next) << c.name;
    }
}

TEST(Rotation, ShuffledShowsEachPictureOncePerRoundAndTakesInNewOnes)
{
    Runs runs;
    Ids const list { 4, 8, 15, 16, 23, 42 };
    // Not an identifier in the list, so the first round passes the check against the round before.
    std::int32_t last_of_round = 0;
    for (int round = 0; round < 4; ++round) {
        Ids got;
        for (std::size_t i = 0; i < list.size(); ++i)
            got.push_back(runs.next(list, true));
        // A new shuffle may not open with the picture just shown, or the wallpaper would seem not
        // to change at the turn of the round.
        EXPECT_NE(got.front(), last_of_round) << "round " << round << " began with the picture the last one ended with";
        last_of_round = got.back();
        // The list is in ascending order, so a sorted round equals it exactly when no picture was
        // missed or repeated.
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, list) << "round " << round;
    }

    // Mid-round, one picture goes and one comes: the round ends once every picture still there,
    // the new one included, was shown.
    Runs changed;
    // A braced list evaluates its calls from left to right, so the last element is the picture
    // shown last.
    Ids seen { changed.next({ 1, 2, 3 }, true), changed.next({ 1, 2, 3 }, true) };
    // The picture removed is one already seen. If 2 and then 3 were shown, the list becomes 1, 2,
    // 9 and the two runs left in the round must give 1 and 9, in either order.
    std::int32_t gone = seen.back();
    Ids now { 1, 2, 3, 9 };
    std::erase(now, gone);
    Ids rest { changed.next(now, true), changed.next(now, true) };
    std::set<std::int32_t> round(seen.begin(), seen.end());
    round.insert(rest.begin(), rest.end());
    EXPECT_EQ(round, (std::set<std::int32_t> { 1, 2, 3, 9 }));
}

TEST(Rotation, AMissingOrDamagedFileStartsFromTheBeginning)
{
    // Some of these are not a JSON object at all, the last one lacks its closing brace, and the
    // others parse but hold a place of the wrong shape: a string for last, a negative identifier,
    // or no shown list. All are treated as if nothing had been saved.
    char const* damaged[] = {
        "",
        "not json",
        "[1,2]",
        R"({"favourites Phone":{"last":"2","order":[1,2,3],"shown":[]}})",
        R"({"favourites Phone":{"last":2,"order":[1,-2,3],"shown":[]}})",
        R"({"favourites Phone":{"last":2,"order":[1,2,3]}})",
        "{\"favourites Phone\":{\"last\":2,\"order\":[1,2,3],\"shown\":[]}",
    };
    for (char const* text : damaged) {
        Runs runs;
        runs.dir.write("state/rotation.json", text);
        // The second run gives 2 only if the first replaced the damaged text with a readable
        // state.
        EXPECT_EQ(runs.next({ 1, 2, 3 }), 1) << text;
        EXPECT_EQ(runs.next({ 1, 2, 3 }), 2) << text << ": the run after it";
    }
    // Places of other sources are kept apart, and one damaged place leaves the others.
    Runs runs;
    runs.dir.write("state/rotation.json",
                   R"({"popular Phone":{"last":7,"order":[7],"shown":[]},)"
                   R"("favourites Phone":{"last":2,"order":[1,2,3],"shown":[]}})");
    // The saved place is honoured: 2 was last, so 3 is next. The run rewrites the whole file, and
    // the popular place must come through that unchanged.
    EXPECT_EQ(runs.next({ 1, 2, 3 }), 3);
    EXPECT_EQ(RotationState::read(runs.file).place("popular Phone").last, 7);
}

TEST(RotationInterval, ReadsTheWordsOfTheCommandLine)
{
    struct Case {
        char const* word;
        std::optional<RotationInterval> interval;
        char const* label;
    };
    // Equal lengths are equal intervals, however written: 120min is every_hours(2) and is labelled
    // in hours, while 90min is no whole number of hours and stays in minutes. The refused words
    // include a zero length, signs, inner spaces and trailing letters; 99999999999 is also too
    // large for a 32-bit integer.
    Case const cases[] {
        { "1h", RotationInterval::every_hours(1), "1 h" },
        { "3h", RotationInterval::every_hours(3), "3 h" },
        { "daily", RotationInterval::once_a_day(), "daily" },
        { "90min", RotationInterval { false, 90 }, "90 min" },
        { "120min", RotationInterval::every_hours(2), "2 h" },
        { "0h", std::nullopt, "" },
        { "-3h", std::nullopt, "" },
        { "+3h", std::nullopt, "" },
        { "h", std::nullopt, "" },
        { "3 h", std::nullopt, "" },
        { "3hours", std::nullopt, "" },
        { "9999h", std::nullopt, "" },
        { "99999999999min", std::nullopt, "" },
        { "weekly", std::nullopt, "" },
    };
    for (auto const& c : cases) {
        auto read = RotationInterval::parse(c.word);
        EXPECT_EQ(read, c.interval) << c.word;
        if (read) {
            EXPECT_EQ(read->label(), c.label) << c.word;
            // word() need not give back the text that was read, only one that parses to the same
            // interval.
            EXPECT_EQ(RotationInterval::parse(read->word()), read) << c.word;
        }
    }
}

TEST(RotationTimer, QuotesEachArgumentForExecStart)
{
    struct Case {
        std::string argument;
        std::string written;
    };
    // systemd reads the line by its own rules, not a shell's. It expands % and $, so both are
    // doubled to stay literal. A lone semicolon would separate two commands and gets a backslash
    // instead of quotes. A line break would end the setting, so it is written as \x0a, and an
    // empty argument needs its quotes to remain an argument.
    Case const cases[] {
        { "/usr/bin/lumora", "/usr/bin/lumora" },
        { "--from", "--from" },
        { "keyword:Sea", "keyword:Sea" },
        { "keyword:New York", "\"keyword:New York\"" },
        { "/home/a b/data", "\"/home/a b/data\"" },
        { "100%", "\"100%%\"" },
        { "$HOME", "\"$$HOME\"" },
        { "say \"hi\"", "\"say \\\"hi\\\"\"" },
        { "back\\slash", "\"back\\\\slash\"" },
        { "it's", "\"it's\"" },
        { ";", "\\;" },
        { "two\nlines", "\"two\\x0alines\"" },
        { "", "\"\"" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(RotationTimer::exec_line({ c.argument }), c.written) << c.argument;
    EXPECT_EQ(RotationTimer::exec_line({ "/bin/lumora", "rotate", "--server", "http://h:1/a b" }),
              "/bin/lumora rotate --server \"http://h:1/a b\"");
}

// The units in a temporary unit folder, with a recording systemctl alone on PATH.
struct TimerFixture {
    // The members are built in this order and depend on it: the folder first, then the programs in
    // it, then the PATH that leads to them, and last the timer, which takes the launcher.
    TempDir dir;
    StandInPrograms programs { dir / "bin" };
    ScopedEnv path { "PATH", programs.path() };
    services::ProcessLauncher launcher;
    RotationTimer timer { dir / "systemd/user", launcher };

    // The argument is the exit status that the recording systemctl ends with; anything but 0 makes
    // the timer's commands fail.
    TimerFixture(int systemctl_status = 0) { programs.add_systemctl(systemctl_status); }

    // Turns the timer's callback style into a plain return value. start begins the change and is
    // handed the callback to finish with; polling the launcher is what moves the commands along,
    // so without the loop the callback would not come.
    Result<Ok, RotationTimerError> wait(auto start)
    {
        std::optional<Result<Ok, RotationTimerError>> outcome;
        start([&](Result<Ok, RotationTimerError> r) { outcome = std::move(r); });
        // The limit keeps a change that never finishes from hanging the test run.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!outcome && std::chrono::steady_clock::now() < until)
            launcher.poll(std::chrono::milliseconds(50));
        // After a timeout the test is marked as failed, and the error returned below only gives
        // the caller something to go on with.
        if (!outcome)
            ADD_FAILURE() << "the timer's change did not finish";
        return outcome.value_or(RotationTimerError { RotationTimerError::Kind::LoadNotSaid });
    }
    Result<Ok, RotationTimerError> install(RotationInterval every, std::vector<std::string> command)
    {
        return wait([&](auto done) { timer.install(every, command, done); });
    }
    Result<Ok, RotationTimerError> remove()
    {
        return wait([&](auto done) { timer.remove(done); });
    }
};

TEST(RotationTimer, WritesEnablesAndRemovesTheUnits)
{
    TimerFixture f;
    std::vector<std::string> command { "/bin/true", "rotate", "--shuffle", "--from", "keyword:New York" };
    ASSERT_TRUE(f.install(RotationInterval::every_hours(3), command));
    std::string service = f.dir.read("systemd/user/lumora-rotate.service");
    std::string timer = f.dir.read("systemd/user/lumora-rotate.timer");
    EXPECT_NE(service.find("\nType=oneshot\n"), std::string::npos) << service;
    EXPECT_NE(service.find("\nExecStart=/bin/true rotate --shuffle --from \"keyword:New York\"\n"), std::string::npos)
        << service;
    // A timer counting from the service's last run alone would never fire: the start counts too.
    EXPECT_NE(timer.find("\nOnActiveSec=3h\nOnUnitActiveSec=3h\n"), std::string::npos) << timer;
    EXPECT_NE(timer.find("\nWantedBy=timers.target\n"), std::string::npos) << timer;
    EXPECT_EQ(f.timer.installed(), RotationInterval::every_hours(3));
    // The order matters: systemd must reload before it knows the new files, and it is asked
    // whether it took them before the timer is switched on.
    EXPECT_EQ(f.programs.calls("systemctl"),
              (std::vector<std::string> {
                  "[--user][daemon-reload]",
                  "[--user][show][--property=LoadState][--value][lumora-rotate.service][lumora-rotate.timer]",
                  "[--user][enable][--now][lumora-rotate.timer]" }));
    // Without systemd-analyze on the machine there is no verdict, and this check is passed over.
    if (auto errors
        = services::testing::verify_user_units({ f.timer.service_file(), f.timer.timer_file() }, f.dir / "runtime")) {
        EXPECT_EQ(*errors, "") << service << timer;
    }

    // Daily instead: the running timer takes the new interval.
    ASSERT_TRUE(f.install(RotationInterval::once_a_day(), command));
    timer = f.dir.read("systemd/user/lumora-rotate.timer");
    EXPECT_NE(timer.find("\nOnCalendar=daily\nPersistent=true\n"), std::string::npos) << timer;
    // The hourly lines must be gone: left beside OnCalendar, they would keep the old interval
    // running as well.
    EXPECT_EQ(timer.find("OnUnitActiveSec"), std::string::npos) << timer;
    // Enabling a timer that already runs would not make it take up the new schedule, so the second
    // install ends in a restart.
    EXPECT_EQ(f.programs.calls("systemctl").back(), "[--user][restart][lumora-rotate.timer]");
    if (auto errors
        = services::testing::verify_user_units({ f.timer.service_file(), f.timer.timer_file() }, f.dir / "runtime")) {
        EXPECT_EQ(*errors, "") << timer;
    }

    ASSERT_TRUE(f.remove());
    EXPECT_FALSE(std::filesystem::exists(f.timer.service_file()));
    EXPECT_FALSE(std::filesystem::exists(f.timer.timer_file()));
    auto calls = f.programs.calls("systemctl");
    ASSERT_GE(calls.size(), 3u);
    // The record holds the calls of both installs too, so only its last three are compared. The
    // timer is switched off while its unit is still known, its saved state is cleared, and the
    // reload comes last so that systemd forgets the files.
    EXPECT_EQ(
        std::vector<std::string>(calls.end() - 3, calls.end()),
        (std::vector<std::string> { "[--user][disable][--now][lumora-rotate.timer]",
                                    "[--user][clean][--what=state][lumora-rotate.timer]", "[--user][daemon-reload]" }));
    EXPECT_EQ(f.timer.installed(), std::nullopt);
    // Nothing to remove: nothing to ask either.
    std::size_t asked = f.programs.calls("systemctl").size();
    EXPECT_TRUE(f.remove());
    EXPECT_EQ(f.programs.calls("systemctl").size(), asked);
}

TEST(RotationTimer, ASystemctlThatFailsIsReported)
{
    TimerFixture f(1);
    auto installed = f.install(RotationInterval::every_hours(1), { "/bin/true", "rotate" });
    ASSERT_FALSE(installed);
    EXPECT_EQ(installed.error().kind, RotationTimerError::Kind::CommandFailed);
    // The reload is the first command of an install, so with a systemctl that fails it is the one
    // named.
    EXPECT_EQ(installed.error().subject, "systemctl --user daemon-reload");
    EXPECT_EQ(installed.error().ended.exit_code, 1);
    EXPECT_FALSE(std::filesystem::exists(f.timer.timer_file())) << "units that never came on stay behind";
    EXPECT_EQ(f.timer.installed(), std::nullopt);
    // From here systemctl succeeds, so that an hourly timer is in place before it is made to fail
    // again.
    f.programs.add_systemctl();
    ASSERT_TRUE(f.install(RotationInterval::every_hours(1), { "/bin/true", "rotate" }));
    f.programs.add("systemctl", 1);
    // A change that fails leaves the running timer's units as they were.
    std::string const running = f.dir.read("systemd/user/lumora-rotate.timer");
    ASSERT_FALSE(f.install(RotationInterval::every_hours(3), { "/bin/true", "rotate" }));
    EXPECT_EQ(f.dir.read("systemd/user/lumora-rotate.timer"), running);
    // The interval is read back as the old one, in step with the file that was kept.
    EXPECT_EQ(f.timer.installed(), RotationInterval::every_hours(1));
    auto removed = f.remove();
    // Switching off comes before deleting, so a failure there ends the removal with the files
    // still in place.
    ASSERT_FALSE(removed);
    EXPECT_EQ(removed.error().kind, RotationTimerError::Kind::CommandFailed);
    EXPECT_EQ(removed.error().subject, "systemctl --user disable --now lumora-rotate.timer");
    // The timer is still on, so its file stays and says so.
    EXPECT_TRUE(std::filesystem::exists(f.timer.timer_file()));

    // No systemctl at all.
    ScopedEnv nowhere("PATH", (f.dir / "empty").string());
    // The units are still installed from above, so there is something to switch off. With none,
    // remove() would succeed without looking for systemctl.
    auto missing = f.remove();
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, RotationTimerError::Kind::CommandNotStarted);
    EXPECT_EQ(missing.error().launch.kind, services::LaunchError::Kind::NotFound);
}

TEST(RotationTimer, AUnitThatCannotBeWrittenOrRemovedSaysWhichAndWhy)
{
    TimerFixture f;
    // The unit folder is a file: nothing can be written into it.
    f.dir.write("systemd/user", "not a folder");
    auto installed = f.install(RotationInterval::every_hours(1), { "/bin/true", "rotate" });
    ASSERT_FALSE(installed);
    EXPECT_EQ(installed.error().kind, RotationTimerError::Kind::UnitFile);
    EXPECT_EQ(installed.error().file.kind, PathError::Kind::Write);
    // The service is the first of the two units to be written, so it is the one the error names.
    EXPECT_EQ(installed.error().file.path, f.timer.service_file());
    EXPECT_NE(installed.error().file.system.code, 0);

    // The file standing in for the folder has to go before a folder can be made at that path. The
    // next line then makes the timer's own path a folder.
    std::filesystem::remove(f.dir / "systemd/user");
    std::filesystem::create_directories(f.timer.timer_file());
    auto removed = f.remove();
    ASSERT_FALSE(removed);
    EXPECT_EQ(removed.error().kind, RotationTimerError::Kind::UnitIsFolder);
    EXPECT_TRUE(std::filesystem::is_directory(f.timer.timer_file())) << "what is not a unit stays";
}

// The notice and the command's line are made from the error: these are the texts the user reads.
TEST(RotationTimer, EachErrorIsWordedForTheUser)
{
    // Each kind keeps its details in a field of its own: ended for a command that failed, launch
    // for one that did not start, file for a unit. The other kinds need at most the subject.
    services::ProcessResult failed;
    failed.exit_code = 1;
    // The line break at the end of the output must not reach the one-line message expected below.
    failed.output = "Failed to connect to bus\n";
    RotationTimerError command_failed { RotationTimerError::Kind::CommandFailed, "systemctl --user daemon-reload" };
    command_failed.ended = failed;
    RotationTimerError not_started { RotationTimerError::Kind::CommandNotStarted, "systemctl --user daemon-reload" };
    not_started.launch = { services::LaunchError::Kind::NotFound, "systemctl", {} };
    RotationTimerError unit { RotationTimerError::Kind::UnitFile };
    unit.file = { PathError::Kind::Write, "/u/lumora-rotate.timer", SystemError { ENOSPC, "rename" } };
    // The byte 0xe9 alone is not valid UTF-8, so the message shows it as the four characters \xe9
    // and remains printable text itself.
    struct Case {
        RotationTimerError error;
        std::string text;
    } const cases[] = {
        { command_failed, "`systemctl --user daemon-reload` failed (exit status 1: Failed to connect to bus)" },
        { not_started, "`systemctl --user daemon-reload` could not be started (systemctl not found on PATH)" },
        { unit, "/u/lumora-rotate.timer could not be written (rename: No space left on device)" },
        { { RotationTimerError::Kind::UnitIsFolder, "/u/lumora-rotate.timer" },
          "/u/lumora-rotate.timer is a folder, not a unit; it was left as it is" },
        { { RotationTimerError::Kind::NotLoaded, "bad-setting" },
          "systemd did not take the units (load state \"bad-setting\")" },
        { { RotationTimerError::Kind::LoadNotSaid }, "systemd did not say how it took the units" },
        { { RotationTimerError::Kind::NotUtf8, "caf\xe9" },
          "the command has an argument that is not UTF-8 text (caf\\xe9)" },
    };
    for (Case const& c : cases)
        EXPECT_EQ(describe(c.error), c.text);
}

}
}
