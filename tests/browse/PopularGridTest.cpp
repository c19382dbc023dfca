// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The popular grid: one request per scene, the reply read up to its last separator, the pool
// filled in reply order, the last 18 pictures loaded at once and the others left to the zone.
#include "SectionGridSupport.h"

#include "platform/engine/ScrollBar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <set>

namespace lumora::testing {
namespace {

// The stub replies are registered under this path and the requests are counted and found by it, so
// the two sides cannot drift apart.
constexpr char const* script = "/Sorgular/PopuplerTumResimler.php";

// Gives the first line of the log made of digits only, or none. It takes any such line, so a test
// clears the log before it starts the routine.
std::optional<std::string> count_line(AppHarness& app)
{
    // The routine writes the number of identifiers read, as a line of its own.
    for (auto const& line : app.host().log()) {
        // all_of is true for an empty range, so without the first check an empty log line would
        // pass as a count.
        if (!line.empty() && std::all_of(line.begin(), line.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return line;
    }
    return std::nullopt;
}

// The condition also holds if the routine never started, so the callers go on to check what it
// did.
bool routine_done(AppHarness& app)
{
    return app.host().run_until([&] { return !app.manager().routine_running("PopilerResim"); });
}

// Keeps repeats: comparing the size of this list with the expected set shows a picture asked for
// twice, which a set alone would hide.
std::vector<std::string> thumbnails_asked(AppHarness& app)
{
    std::vector<std::string> paths;
    for (auto const& r : app.server().requests()) {
        if (r.path.find("/PhoneSmall/") != std::string::npos)
            paths.push_back(r.path);
    }
    return paths;
}

// Puts a separator after the last identifier too, because the part after the last separator is not
// read: { 7, 3 } becomes "7;3;".
std::string reply_of(std::vector<std::int32_t> const& ids)
{
    std::string text;
    for (auto id : ids)
        text += std::to_string(id) + ";";
    return text;
}

TEST(PopularGrid, ReadsTheReplyUpToItsLastSeparator)
{
    struct Case {
        char const* name;
        std::string reply;
        int status;
        bool never_answers;
        std::vector<std::int32_t> shown;
        std::optional<std::string> count; // none: the reading stopped, nothing is shown
    };
    // In "12;5;33" the last separator follows the 5, so 33 is dropped and the count is 2. The
    // count is of identifiers read, not of pictures shown: "12;999;5;" counts 3 and shows two. An
    // empty part differs from an empty reply: it stops the reading, so no count is logged and even
    // the 12 before it is not shown.
    Case const cases[] = {
        { "three pictures", "12;5;33;", 200, false, { 12, 5, 33 }, "3" },
        { "no final separator", "12;5;33", 200, false, { 12, 5 }, "2" },
        { "white space and signs", " 12 ;+5;\t33\n;", 200, false, { 12, 5, 33 }, "3" },
        { "an empty reply", "", 200, false, {}, "0" },
        { "an empty part", "12;;5;", 200, false, {}, std::nullopt },
        { "a failed request", "not found", 404, false, {}, "0" },
        { "no answer", "", 200, true, {}, "0" },
        { "a picture without a record", "12;999;5;", 200, false, { 12, 5 }, "3" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs its own scene, since the grid asks the server only once per scene.
        AppHarness app;
        app.serve_catalog("Menu", catalog_of(one_to(40)));
        if (c.never_answers) {
            // Set before the app starts, and short, so that the case ends by the timeout and not
            // by a reply.
            app.settings().transfer_timeout = 0.5;
            app.server().reply("POST", script, StubHttpServer::Reply::never());
        } else {
            app.server().reply("POST", script, c.status, c.reply);
        }
        serve_thumbnails(app);
        app.start("Menu");
        ASSERT_TRUE(app.settle());
        GameManager& m = app.manager();
        ASSERT_EQ(m.PopilerResimlerListe.size(), 50u);
        // A line of digits logged during the start would otherwise be taken for the count.
        app.host().clear_log();

        m.ButtonPopilerResimleriVer();
        ASSERT_TRUE(routine_done(app));

        // Has to be an ASSERT ahead of the search below: post is dereferenced without comparing it
        // to end().
        ASSERT_EQ(app.server().count("POST", script), 1u);
        auto const request = app.server().requests();
        auto post = std::find_if(request.begin(), request.end(), [](auto const& r) { return r.path == script; });
        // toplamResim carries the size of the catalog, 40 here, not the size of the pool.
        EXPECT_EQ(post->form(), (StubHttpServer::Fields { { "toplamResim", "40" }, { "taploadi", "Lumorafull" } }));
        EXPECT_EQ(count_line(app), c.count);
        EXPECT_EQ(shown_pictures(m.PopilerResimlerListe), c.shown);
        for (std::size_t i = c.shown.size(); i < m.PopilerResimlerListe.size(); ++i)
            EXPECT_FALSE(m.PopilerResimlerListe[i]->shown()) << "cell " << i;
        // SiraNO is the position in the grid, not in the reply: in "12;999;5;" picture 5 is third
        // in the reply but gets 1, so the numbering has no hole.
        for (std::size_t i = 0; i < c.shown.size(); ++i)
            EXPECT_EQ(m.PopilerResimlerListe[i]->get<ImageSelect>()->SiraNO, static_cast<std::int32_t>(i));
        // An identifier without a record is reported in exactly one log line; the other cases must
        // not mention it at all.
        auto const& log = app.host().log();
        EXPECT_EQ(
            std::count_if(log.begin(), log.end(), [](auto const& l) { return l.find("999") != std::string::npos; }),
            c.reply.find("999") != std::string::npos ? 1 : 0);
        // The latch is set in each of these cases, the failed request and the timeout included.
        EXPECT_TRUE(m.PopilerTeksefer);
    }
}

// With the zone out of the way, the requests the server sees are the pictures loaded at once.
TEST(PopularGrid, LoadsTheLastEighteenAtOnceAndLeavesTheRestToTheZone)
{
    struct Case {
        char const* name;
        std::size_t identifiers;
        std::size_t first_at_once; // reply position of the first picture loaded at once
        bool bar_to_top;
    };
    // With 30 identifiers the last 18 start at 30 - 18 = 12. With 3 there are fewer than 18, so
    // all load at once. With 100 the last 18 are positions 82 to 99, past the 50 cells, so no cell
    // loads at once; any value from 50 up would say the same.
    Case const cases[] = {
        { "three pictures", 3, 0, true },
        { "thirty pictures", 30, 12, true },
        { "a hundred pictures", 100, 100, false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        AppHarness app;
        app.serve_catalog("Menu", catalog_of(one_to(120)));
        // The server's ranking: highest identifier first.
        std::vector<std::int32_t> ranking;
        // A hundred identifiers run from 120 down to 21, so each has a record in the catalog of
        // 120 and none is passed over.
        for (std::size_t i = 0; i < c.identifiers; ++i)
            ranking.push_back(static_cast<std::int32_t>(120 - i));
        app.server().reply("POST", script, 200, reply_of(ranking));
        serve_thumbnails(app);
        app.start("Menu");
        // Home is put away before the catalog fills it, so none of its thumbnails are asked for.
        show_only_section(app.host().scene(), "Popular");
        ASSERT_TRUE(app.settle());
        GameManager& m = app.manager();
        // Hidden before the grid is entered; otherwise the zone could report cells 0 to 11 of the
        // thirty and their requests would mix with those loaded at once.
        app.host().object("PopilerTetikObje").hide();
        // A value away from the top, so that a bar moved to 1 and a bar left alone can be told
        // apart.
        m.PopilerBars->set_value(0.25f);
        // Thumbnails the home grid asked for before it was hidden must not count as this grid's.
        ASSERT_TRUE(app.host().run_until([&] { return app.platform().web().in_flight() == 0; }));
        app.server().clear_requests();

        m.ButtonPopilerResimleriVer();
        ASSERT_TRUE(routine_done(app));

        std::size_t const filled = std::min<std::size_t>(c.identifiers, 50);
        EXPECT_EQ(shown_pictures(m.PopilerResimlerListe),
                  std::vector<std::int32_t>(ranking.begin(), ranking.begin() + static_cast<long>(filled)));
        std::set<std::string> expected;
        for (std::size_t i = 0; i < filled; ++i) {
            auto* tile = m.PopilerResimlerListe[i]->get<ImageSelect>();
            bool at_once = i >= c.first_at_once;
            // TekSefer is already set on the tiles loaded at once and still clear on those left to
            // the zone.
            EXPECT_EQ(tile->TekSefer, at_once) << "cell " << i;
            if (at_once)
                expected.insert(thumbnail_of(ranking[i]));
        }
        // Reaching the expected number is not enough, as more requests could follow; the ten extra
        // frames give them time to appear. In the case of a hundred nothing is expected, so this
        // wait ends at once and those frames are the real check.
        ASSERT_TRUE(app.host().run_until([&] { return thumbnails_asked(app).size() >= expected.size(); }));
        app.host().frames(10);
        auto asked = thumbnails_asked(app);
        EXPECT_EQ(asked.size(), expected.size());
        EXPECT_EQ(std::set<std::string>(asked.begin(), asked.end()), expected);

        app.host().scene().update_layout();
        EXPECT_NEAR(m.PopilerBars->value(), c.bar_to_top ? 1.f : 0.25f, 1e-3);
    }
}

TEST(PopularGrid, AsksOncePerSceneAndOnlyOnceTheCatalogHasCome)
{
    AppHarness app;
    std::string const catalog = catalog_of(one_to(20));
    // The gate holds the catalog back until the test opens it, so the first entry comes before the
    // catalog whatever the timing.
    auto catalog_gate = StubHttpServer::gate();
    app.server().reply("GET", AppHarness::catalog_path("Menu"),
                       StubHttpServer::Reply::bytes(catalog, "application/json").held_by(catalog_gate));
    app.server().reply("POST", script, 200, "7;3;");
    app.start("Menu");
    app.host().frame();
    GameManager& m = app.manager();
    ASSERT_EQ(m.sayim, 0);

    // Entered before the catalog: nothing is asked and nothing is latched.
    m.ButtonPopilerResimleriVer();
    // A latch set here would turn the later entry into one that asks nothing, and the grid would
    // stay empty.
    EXPECT_FALSE(m.PopilerTeksefer);
    catalog_gate->open();
    ASSERT_TRUE(app.settle());
    ASSERT_EQ(m.sayim, 20);
    // The early direct call is not remembered: the arrival of the catalog alone sends no request.
    EXPECT_EQ(app.server().count("POST", script), 0u);

    m.ButtonPopilerResimleriVer();
    ASSERT_TRUE(routine_done(app));
    EXPECT_EQ(shown_pictures(m.PopilerResimlerListe), (std::vector<std::int32_t> { 7, 3 }));
    EXPECT_EQ(app.server().requests().back().form_value("toplamResim"), "20");

    // Later entries show the same grid without asking again.
    m.ButtonPopilerResimleriVer();
    m.ButtonPopilerResimleriVer();
    // A request sent by mistake needs time to reach the server before the count means anything.
    app.host().advance(0.5);
    EXPECT_EQ(app.server().count("POST", script), 1u);
    // The list is not appended to either: it stays 7, 3 and does not become 7, 3, 7, 3.
    EXPECT_EQ(m.PopilerMevcutResimIDListem, (std::vector<std::int32_t> { 7, 3 }));
    EXPECT_EQ(shown_pictures(m.PopilerResimlerListe), (std::vector<std::int32_t> { 7, 3 }));

    // A new scene asks again.
    app.relaunch("Menu");
    ASSERT_TRUE(app.settle());
    // m belongs to the scene before the relaunch, so the manager is fetched anew.
    app.manager().ButtonPopilerResimleriVer();
    ASSERT_TRUE(routine_done(app));
    EXPECT_EQ(shown_pictures(app.manager().PopilerResimlerListe), (std::vector<std::int32_t> { 7, 3 }));
}
// Here the section is entered by its button, not by calling the method: the one tap made while the
// catalog is still on its way is enough, and the grid fills without a second.
TEST(PopularGrid, EnteredBeforeTheCatalogIsFilledWhenTheCatalogComes)
{
    AppHarness app;
    app.server().reply(
        "GET", AppHarness::catalog_path("Menu"),
        StubHttpServer::Reply::bytes(catalog_of(one_to(20)), "application/json").after(std::chrono::milliseconds(300)));
    app.server().reply("POST", script, 200, "7;3;");
    app.start("Menu");
    app.host().frame();
    ASSERT_EQ(app.manager().sayim, 0);
    app.host().tap("PopularButton");
    ASSERT_TRUE(app.settle());
    ASSERT_TRUE(routine_done(app));
    EXPECT_EQ(app.server().count("POST", script), 1u);
    EXPECT_EQ(shown_pictures(app.manager().PopilerResimlerListe), (std::vector<std::int32_t> { 7, 3 }));
}

}
}
