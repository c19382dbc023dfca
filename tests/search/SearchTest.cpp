// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "search/SearchApp.h"

#include "app/GameManager.h"
#include "platform/engine/InputField.h"
#include "platform/engine/RichTextLabel.h"
#include "platform/engine/Scene.h"
#include "search/KeyClikt.h"
#include "search/SearchableDropDown.h"

#include <gtest/gtest.h>

namespace lumora::testing {
namespace {

using engine::Object;

// The spellings and second keywords differ so that a result list shows which form of a term was
// searched: "Dark Knight" is pictures 1 and 2, "dark knight" only 3, "Nasa" only 4 and "NASA" only
// 5. Moon is in every picture, Sea in 1 and 3, Sky in the rest.
std::vector<Pic> search_catalog()
{
    return { { 1, "Dark Knight", "Sea", "Moon" },
             { 2, "Dark Knight", "Sky", "Moon" },
             { 3, "dark knight", "Sea", "Moon" },
             { 4, "Nasa", "Sky", "Moon" },
             { 5, "NASA", "Sky", "Moon" } };
}

// Results are expected from the highest ID down, and the comparisons are order-sensitive, so every
// expected list in these tests is written in descending order.
std::vector<std::int32_t> all_ids() { return { 5, 4, 3, 2, 1 }; }

// An unset handle counts as not shown, so a false result does not tell a missing object from an
// inactive one.
bool shown(Handle<Object> const& o) { return o && o->active(); }

// Typed text gets a capital at the start of each word and small letters after it, then must equal
// a keyword exactly. "dARK kNIGHT" becomes "Dark Knight" and finds 2 and 1 but not 3; "NASA"
// becomes "Nasa" and finds 4 but not 5.
TEST(KeywordSearch, TypedTextIsNormalisedAndMatchedExactly)
{
    struct Case {
        char const* typed;
        std::vector<std::int32_t> ids;
    };
    for (Case const& c : { Case { "dark knight", { 2, 1 } }, Case { "dARK kNIGHT", { 2, 1 } }, Case { "NASA", { 4 } },
                           Case { "sea", { 3, 1 } }, Case { "hepsi", all_ids() } }) {
        SCOPED_TRACE(c.typed);
        // Each case gets a new app, so neither the field's text nor the previous result can carry
        // over.
        SearchApp app;
        app.start(search_catalog());
        app.type_in_field(c.typed);
        app.host().tap("SearchButton");
        EXPECT_EQ(app.manager().IDAnaListe, c.ids);
        EXPECT_FALSE(shown(app.manager().KeyyokObje));
    }
}

TEST(KeywordSearch, TypedTextAndSuggestionsFollowTheCurrentCulture)
{
    // Under Turkish rules i and İ are one letter's two cases: "izmir" is searched as "İzmir", and
    // "iz" is found in the suggestion "İzmir". Under English rules neither would be.
    SearchApp app;
    app.harness().settings().locale = "tr-TR";
    app.start({ { 1, "\u0130zmir", "Sea", "Moon" }, { 2, "Izmir", "Sky", "Moon" } });
    app.type_in_field("iz");
    std::vector<std::string> listed;
    // The list also keeps buttons that the typed text has filtered out, so only the active ones
    // count as suggestions.
    for (auto const& b : app.manager().ListeAramaScript->initializedButtons) {
        if (b && b->object().active())
            listed.push_back(b->object().name);
    }
    EXPECT_EQ(listed, (std::vector<std::string> { "\u0130zmir" }));
    app.manager().GirilenVeri->set_text("izmir");
    app.host().tap("SearchButton");
    // Picture 2 must stay out: its "Izmir" starts with the dotless capital, which under Turkish
    // rules is a different letter from the one "izmir" is raised to.
    EXPECT_EQ(app.manager().IDAnaListe, (std::vector<std::int32_t> { 1 }));
}

// This entry point skips the normalising that typed text goes through, so "NASA" finds 5 here
// where typing it finds 4. One app serves all the cases, which also shows that each search
// replaces the result before it.
TEST(KeywordSearch, SearchingAGivenTextKeepsItAsItIs)
{
    SearchApp app;
    app.start(search_catalog());
    struct Case {
        char const* text;
        std::vector<std::int32_t> ids;
    };
    for (Case const& c : { Case { "NASA", { 5 } }, Case { "dark knight", { 3 } }, Case { "", all_ids() } }) {
        SCOPED_TRACE(c.text);
        app.manager().AramaBaslatOzel(c.text);
        EXPECT_EQ(app.manager().IDAnaListe, c.ids);
    }
}

TEST(KeywordSearch, LogsTheFirstUpperTextAndTheSearchTerm)
{
    SearchApp app;
    app.start(search_catalog());
    app.type_in_field("dark knight");
    app.host().clear_log();
    app.host().tap("SearchButton");
    auto const& log = app.host().log();
    auto first = std::find(log.begin(), log.end(), "Dark knight");
    ASSERT_NE(first, log.end());
    // The search starts at the first match rather than at the beginning of the log, so the test
    // also proves the order: "Dark knight" comes before "Dark Knight".
    EXPECT_NE(std::find(first, log.end(), "Dark Knight"), log.end());
}

TEST(KeywordSearch, EnterInTheFieldStartsTheSearch)
{
    SearchApp app;
    app.start(search_catalog());
    app.type_in_field("sky");
    app.host().key(engine::Key::Enter);
    // Sky is the second keyword of these three pictures, so the match is not limited to the first
    // slot.
    EXPECT_EQ(app.manager().IDAnaListe, (std::vector<std::int32_t> { 5, 4, 2 }));
}

TEST(KeywordSearch, AnEmptyFieldOrHepsiListsEveryPictureAndClosesThePanels)
{
    for (char const* typed : { "", "Hepsi" }) {
        SCOPED_TRACE(typed);
        SearchApp app;
        app.start(search_catalog());
        app.host().tap("KeyboardButton");
        app.host().tap("GirilenVeri");
        app.host().type(typed);
        // Both panels must be open before the search, or the checks that it closes them would pass
        // without it doing anything.
        ASSERT_TRUE(shown(app.manager().KlawyeObje));
        ASSERT_TRUE(shown(app.manager().AramaSonucObje));
        app.manager().AramaBaslat();
        EXPECT_EQ(app.manager().IDAnaListe, all_ids());
        EXPECT_TRUE(app.manager().NormalResim);
        EXPECT_FALSE(shown(app.manager().KlawyeObje));
        EXPECT_FALSE(shown(app.manager().AramaSonucObje));
    }
}

TEST(KeywordSearch, UnknownKeywordShowsTheNoticeThenEveryPictureAfterThreeSeconds)
{
    SearchApp app;
    app.start(search_catalog());
    app.type_in_field("comet");
    app.host().tap("SearchButton");
    GameManager& m = app.manager();
    EXPECT_TRUE(shown(m.KeyyokObje));
    // The grid is already empty while the notice is up; the full list returns only when the notice
    // goes.
    EXPECT_TRUE(m.AnaResimlerListe.empty());
    app.host().advance(2.9);
    EXPECT_TRUE(shown(m.KeyyokObje));
    // The two steps bracket the delay: the notice still stands at 2.9 seconds and is gone at 3.1.
    app.host().advance(0.2);
    EXPECT_FALSE(shown(m.KeyyokObje));
    EXPECT_EQ(m.IDAnaListe, all_ids());
    EXPECT_EQ(m.GirilenVeri->text(), "");
}

TEST(KeywordSearch, CancelListsEveryPictureAndEmptiesTheField)
{
    SearchApp app;
    app.start(search_catalog());
    app.type_in_field("sea");
    app.host().tap("SearchButton");
    // Makes sure a search is in force first, so that the cancel has something to undo.
    ASSERT_FALSE(app.manager().NormalResim);
    app.host().tap("SearchCancelButton");
    EXPECT_EQ(app.manager().IDAnaListe, all_ids());
    EXPECT_TRUE(app.manager().NormalResim);
    EXPECT_EQ(app.manager().GirilenVeri->text(), "");
}

// A search started in another section shows its results: home comes into view and stays the
// section the viewer reopens; typed and by a chip in a viewer opened from that section.
TEST(KeywordSearch, ASearchFromAnotherSectionBringsHomeIntoView)
{
    for (bool by_chip : { false, true }) {
        SCOPED_TRACE(by_chip ? "chip" : "typed");
        SearchApp app;
        app.server().reply("POST", "/Sorgular/ResimDetayliinceleme.php", 200, "7;Sea;Sky;Moon");
        app.start(search_catalog());
        GameManager& m = app.manager();
        app.host().tap("LikedButton");
        Handle<Object> liked(&app.host().object("Begenilenler"));
        if (by_chip) {
            // Puts picture 3 into the liked section; the second tap on its button comes after this
            // so that the tile tapped below exists.
            m.Orjinaldatabase = { 3 };
            app.host().tap("LikedButton");
            app.host().advance(0.5);
            app.host().tap("Begenilenler/3");
            app.settle_downloads();
            ASSERT_TRUE(shown(m.ResimDetayMenu));
            app.host().tap("KeyAButton");
        } else {
            app.type_in_field("sea");
            app.host().tap("SearchButton");
        }
        // The chip's keyword comes from the stubbed details, "Sea", so both routes run the same
        // search and share these expectations.
        EXPECT_EQ(m.IDAnaListe, (std::vector<std::int32_t> { 3, 1 }));
        EXPECT_TRUE(shown(Handle<Object>(app.host().scene().find_any("Home"))));
        EXPECT_FALSE(liked->shown());
        EXPECT_EQ(m.AcikKalacakMenu.get(), app.host().scene().find_any("Home"));
        EXPECT_EQ(m.MevcutIDNo, 1);
    }
}

TEST(KeywordChip, ChipInTheOpenViewerClosesItAndSearchesItsKeyword)
{
    SearchApp app;
    app.server().reply("POST", "/Sorgular/ResimDetayliinceleme.php", 200, "7;Sea;Sky;Moon");
    app.start(search_catalog());
    GameManager& m = app.manager();
    app.host().advance(0.5);
    app.host().tap("3");
    app.settle_downloads();
    ASSERT_TRUE(shown(m.ResimDetayMenu));
    // The catalog has Sea in picture 3's second slot, so finding it in the first label shows that
    // the label was filled from the server's reply.
    ASSERT_EQ(m.KeyA->text, "Sea");
    app.host().clear_log();
    app.host().tap("KeyAButton");
    EXPECT_FALSE(shown(m.ResimDetayMenu)) << "the viewer closes before the grid it pages through is rebuilt";
    EXPECT_EQ(m.IDAnaListe, (std::vector<std::int32_t> { 3, 1 }));
    EXPECT_EQ(m.GirilenVeri->text(), "Sea");
    EXPECT_TRUE(app.host().logged("Tiklandi Sea"));
    auto* chip = app.host().scene().find_any("KeyAButton")->get<KeyClikt>();
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->Key, "Sea");
    EXPECT_EQ(chip->KeyNo, 1);

    // The picture that was open is gone from the grid: a like or a swipe afterwards acts on nothing.
    m.ResmiBegen();
    app.host().drag("Home", -300, 0);
    app.settle_downloads();
    EXPECT_FALSE(shown(m.ResimDetayMenu));
    EXPECT_EQ(app.server().count("/Sorgular/BegenArt.php"), 0u);
}

TEST(KeywordChip, ReadsARichLabelWhenItHasNoPlainOne)
{
    SearchApp app;
    app.start(search_catalog());
    Object& holder = app.host().scene().root().add_child("RichChip");
    auto& rich = engine::RichTextLabel::add_to(holder);
    rich.set_text("Moon");
    auto& chip = holder.add<KeyClikt>();
    chip.Manager = &app.manager();
    // Only the rich label is assigned, so the chip has to take its keyword from there.
    chip.textTM = &rich;
    app.host().clear_log();
    chip.Tikla();
    EXPECT_EQ(chip.Key, "Moon");
    EXPECT_EQ(app.manager().IDAnaListe, all_ids() /* every picture holds Moon */);
    EXPECT_TRUE(app.host().logged("Tiklandi Moon"));
}

}
}
