// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The random grid: the draw (half the catalog, distinct, from the catalog's own identifiers, on the
// platform's seeded generator), the refill of the fixed pool, and what a refill lets go of.
#include "SectionGridSupport.h"

#include "browse/ResimOlay.h"
#include "platform/core/Random.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ImageView.h"
#include "platform/engine/ScrollBar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace lumora::testing {
namespace {

using engine::ImageView;

// Each test gets a fresh app from the fixture. The tests that run a table of cases use plain TEST
// and build one app per case.
struct RandomGrid : ::testing::Test {
    AppHarness app;

    // Starts the app, so the seed and the thumbnail replies have to be set before the call.
    void start_with(std::vector<std::int32_t> const& ids)
    {
        app.serve_catalog("Menu", catalog_of(ids));
        app.start("Menu");
        ASSERT_TRUE(app.settle());
    }
    // Asks the app each time instead of keeping a reference, so it still gives the current manager
    // after a relaunch.
    GameManager& m() { return app.manager(); }
    // Returns a copy of the draw; the next entry replaces the manager's list, and tests compare
    // the two.
    std::vector<std::int32_t> enter()
    {
        m().ButtonRasgeleResimleriVer();
        return m().RasgeleMevcutResimIDListem;
    }
};

TEST(RandomGridFill, FillsThePoolWithHalfTheCatalogDrawnWithoutRepeats)
{
    struct Case {
        char const* name;
        std::vector<std::int32_t> catalog;
        // Half the catalog rounded up: 7 pictures give (7 + 1) / 2 = 4.
        std::size_t drawn;
        // The draw cut to the 30 cells of the pool: of 50 drawn pictures only the first 30 get a
        // cell.
        std::size_t filled;
        bool bar_to_top; // else it keeps where the user left it
    };
    Case const cases[] = {
        { "ten pictures", one_to(10), 5, 5, true },
        { "a hundred pictures", one_to(100), 50, 30, false },
        { "no pictures", {}, 0, 0, true },
        { "numbering with gaps", { 2, 5, 9, 14, 30, 31, 47 }, 4, 4, true },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        AppHarness app;
        app.serve_catalog("Menu", catalog_of(c.catalog));
        app.start("Menu");
        ASSERT_TRUE(app.settle());
        GameManager& m = app.manager();
        ASSERT_EQ(m.RandomResimlerListe.size(), 30u);
        m.RandomBars->set_value(0.25f);

        m.ButtonRasgeleResimleriVer();

        auto const& drawn = m.RasgeleMevcutResimIDListem;
        EXPECT_EQ(drawn.size(), c.drawn);
        EXPECT_EQ(std::set<std::int32_t>(drawn.begin(), drawn.end()).size(), drawn.size()) << "no repeats";
        // The catalog with gaps gives this check its force: a draw from 1 to 7 would bring up 3,
        // which that catalog does not hold.
        for (auto id : drawn)
            EXPECT_NE(std::find(c.catalog.begin(), c.catalog.end(), id), c.catalog.end())
                << id << " is not in the catalog";

        // The first cells show the drawn pictures in drawing order; the rest are hidden and empty.
        std::vector<std::int32_t> expected(drawn.begin(), drawn.begin() + static_cast<long>(c.filled));
        EXPECT_EQ(shown_pictures(m.RandomResimlerListe), expected);
        for (std::size_t i = 0; i < m.RandomResimlerListe.size(); ++i) {
            engine::Object& cell = *m.RandomResimlerListe[i];
            if (i < c.filled) {
                auto* tile = cell.get<ImageSelect>();
                ASSERT_NE(tile, nullptr);
                EXPECT_EQ(tile->SiraNO, static_cast<std::int32_t>(i));
                // Compares addresses: the tile must refer to the manager's own pool, not to an
                // equal copy.
                EXPECT_EQ(&tile->liste(), &m.RandomResimlerListe);
                // The values of a test record follow from the picture number, so a tile filled
                // from another record stands out: picture 7 has 70 and "B7".
                EXPECT_EQ(tile->BegeniSayisi, tile->ImageNO * 10);
                EXPECT_EQ(tile->_KeyB, "B" + std::to_string(tile->ImageNO));
                EXPECT_EQ(tile->KucukBoyURL, app.server().url(thumbnail_of(tile->ImageNO)));
                EXPECT_EQ(tile->SelectedMenu.get(), m.ResimDetayMenu.get());
                EXPECT_EQ(cell.scale().x, 1.f);
            } else {
                EXPECT_FALSE(cell.shown()) << "cell " << i;
                EXPECT_FALSE(cell.has<ImageSelect>()) << "cell " << i;
            }
        }
        // The opposite of PopilerTeksefer, which stays set after its fill: this grid can be drawn
        // again in the same scene.
        EXPECT_FALSE(m.RasgeleTeksefer);
        EXPECT_TRUE(m.RandomTetikObje->shown());
        app.host().scene().update_layout();
        // The bar goes to the top when the draw leaves cells empty and stays at 0.25 when all 30
        // are filled.
        EXPECT_NEAR(m.RandomBars->value(), c.bar_to_top ? 1.f : 0.25f, 1e-3);
    }
}

TEST_F(RandomGrid, EachEntryDrawsAfreshFromTheSeededGenerator)
{
    app.seed = 42;
    start_with(one_to(100));
    auto first = enter();
    auto second = enter();
    EXPECT_EQ(second.size(), 50u);
    // The seed is fixed, so this result is the same in each run and not a matter of luck.
    EXPECT_NE(first, second);
    EXPECT_EQ(shown_pictures(m().RandomResimlerListe), std::vector<std::int32_t>(second.begin(), second.begin() + 30));

    // The same seed gives the same two draws: both come from the platform's generator.
    app.relaunch("Menu");
    ASSERT_TRUE(app.settle());
    // The order matters: the second draw continues from the state in which the first left the
    // generator.
    EXPECT_EQ(enter(), first);
    EXPECT_EQ(enter(), second);
}

// Each draw takes the r-th identifier still left, as taking it out of the working list would:
// the same generator gives the same selection, in drawing order, and the list keeps the others in
// their order, from the first draw to the last (a catalog of 1, 2, 7 and 1,000 pictures).
TEST(RandomGridDraw, TheDrawIsTheOneTakingEachFromTheListLeftGives)
{
    for (int count : { 1, 2, 7, 1000 }) {
        SCOPED_TRACE(count);
        AppHarness app;
        app.seed = 7;
        app.serve_catalog("Menu", catalog_of(one_to(count)));
        app.start("Menu");
        ASSERT_TRUE(app.settle());
        GameManager& m = app.manager();
        // A copy, so replaying does not advance the app's own generator. It is taken after the
        // start and before the draw, which puts both at the same state.
        Random replay = app.engine().service<Random>();
        std::vector<std::int32_t> left = one_to(count);
        std::vector<std::int32_t> drawn;
        // draws is worked out once, before the list shrinks. Computed anew each round, a catalog
        // of 7 would stop after 3 draws instead of 4.
        for (std::size_t d = 0, draws = (left.size() + 1) / 2; d < draws; ++d) {
            int const r = replay.range(0, static_cast<int>(left.size()));
            drawn.push_back(left[static_cast<std::size_t>(r)]);
            // Erasing keeps the others in order: from 1, 2, 3, 4 with r = 1 it takes 2 and leaves
            // 1, 3, 4. Filling the hole with the last one would leave 1, 4, 3 and change the later
            // draws.
            left.erase(left.begin() + r);
        }
        m.ButtonRasgeleResimleriVer();
        EXPECT_EQ(m.RasgeleMevcutResimIDListem, drawn);
        EXPECT_EQ(m.Anlikrandomliste, drawn);
        // The working list ends up holding what was not drawn; for a catalog of 1 it is empty.
        EXPECT_EQ(m.randomfulliste, left);
    }
}

TEST_F(RandomGrid, EveryPictureOfACatalogWithGapsCanBeDrawn)
{
    std::vector<std::int32_t> const catalog { 2, 5, 9, 14, 30, 31, 47 };
    start_with(catalog);
    std::set<std::int32_t> seen;
    // Each entry draws 4 of 7, so a given picture is missed 25 times in a row with a chance of
    // (3/7)^25, below one in a billion.
    for (int entry = 0; entry < 25; ++entry) {
        auto drawn = enter();
        ASSERT_EQ(shown_pictures(m().RandomResimlerListe), drawn);
        seen.insert(drawn.begin(), drawn.end());
    }
    EXPECT_EQ(seen, std::set<std::int32_t>(catalog.begin(), catalog.end()));
}

TEST_F(RandomGrid, ARedrawLetsGoOfThePreviousThumbnailsAndNames)
{
    serve_thumbnails(app);
    start_with(one_to(10));
    show_only_section(app.host().scene(), "Random");
    enter();
    // Kept for comparison: a cell that is still loading has a texture too, but it is this one.
    auto const placeholder = m().YukleniyorResmi();
    auto thumbnails_shown = [&] {
        int n = 0;
        for (auto const& cell : m().RandomResimlerListe) {
            auto* view = cell->get<ImageView>();
            // Adds 1 only for an active cell whose view has a texture other than the placeholder;
            // view is tested before it is used.
            n += cell->active() && view && view->texture && view->texture != placeholder;
        }
        return n;
    };
    ASSERT_TRUE(app.host().run_until([&] { return thumbnails_shown() == 5; }));
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(m().RandomResimlerListe[i]->name, std::to_string(m().RasgeleMevcutResimIDListem[i]));

    auto second = enter();
    // No frame runs between the entry and this check, so it is the refill itself that lets the old
    // pictures go, not the loading of the new ones.
    EXPECT_EQ(thumbnails_shown(), 0) << "no cell shows a picture of the previous draw";
    for (auto const& cell : m().RandomResimlerListe)
        EXPECT_EQ(cell->name, "Cell") << "a cell must not keep the name of a picture it no longer shows";

    // The zone reports the refilled cells again: they load the new pictures.
    ASSERT_TRUE(app.host().run_until([&] { return thumbnails_shown() == 5; }));
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(m().RandomResimlerListe[i]->name, std::to_string(second[i]));
}

TEST_F(RandomGrid, ADrawWithoutARecordIsPassedOver)
{
    start_with(one_to(10));
    // The list is set by hand and the fill called directly, because a real draw takes only
    // identifiers of the catalog and could not bring up 999. Filling six cells first gives cells 2
    // to 5 a tile to lose.
    m().RasgeleMevcutResimIDListem = { 1, 2, 3, 4, 5, 6 };
    m().RandomResimleriOlusturYeni();
    ASSERT_EQ(shown_pictures(m().RandomResimlerListe).size(), 6u);

    app.host().clear_log();
    m().RasgeleMevcutResimIDListem = { 5, 999, 7 };
    m().RandomResimleriOlusturYeni();

    EXPECT_EQ(shown_pictures(m().RandomResimlerListe), (std::vector<std::int32_t> { 5, 7 }));
    // Picture 7 is third in the list but sits in the second cell: the one passed over leaves no
    // hidden cell in between.
    EXPECT_EQ(m().RandomResimlerListe[1]->get<ImageSelect>()->SiraNO, 1);
    auto const& log = app.host().log();
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](auto const& l) { return l.find("999") != std::string::npos; }),
              1);
    // The cells that showed pictures before and are empty now carry no tile either.
    for (std::size_t i = 2; i < m().RandomResimlerListe.size(); ++i)
        EXPECT_FALSE(m().RandomResimlerListe[i]->has<ImageSelect>()) << "cell " << i;
    EXPECT_FALSE(m().RasgeleTeksefer);
    EXPECT_TRUE(m().RandomTetikObje->shown());
}

TEST_F(RandomGrid, PagingInTheViewerStopsAtTheLastFilledCell)
{
    serve_thumbnails(app);
    start_with(one_to(10));
    show_only_section(app.host().scene(), "Random");
    auto drawn = enter();
    app.host().frames(3);

    // Ten pictures give five filled cells, 0 to 4, so cell 3 has just one neighbour after it.
    app.host().tap(*m().RandomResimlerListe[3]);
    ASSERT_TRUE(m().SeciliResim);
    EXPECT_EQ(m().SeciliResim->ImageNO, drawn[3]);
    // The first swipe goes from 3 to 4; the other two have no filled cell to go to.
    for (int swipe = 0; swipe < 3; ++swipe) {
        app.host().drag("SelecetZoomImage", -200, 0);
        app.host().advance(1.0);
    }
    // Swiping past the end must neither clear the selection nor move on to cell 5, which is hidden
    // and has no tile.
    ASSERT_TRUE(m().SeciliResim);
    EXPECT_EQ(m().SeciliResim->SiraNO, 4);
    EXPECT_EQ(m().SeciliResim->ImageNO, drawn[4]);
}

}
}
