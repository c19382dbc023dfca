// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The keyword editor: edits of the open picture against lumora-server with a seeded collection and
// a maintainer token (the record, the label, the server's catalog, the catalog file), what is
// refused and says so, the fields and the token header on the wire, the space key, the reference
// catalog, and the editor's absence without the setting.
#include "app/GameManager.h"
#include "browse/ImageSelect.h"
#include "browse/PictureServer.h"
#include "platform/engine/PointerTrigger.h"
#include "platform/engine/Scene.h"
#include "platform/json/Document.h"
#include "platform/net/WebClient.h"
#include "platform/services/overlays/NoticeBoard.h"
#include "search/CatalogServer.h"
#include "search/KeyClikt.h"
#include "search/Yonetici.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <optional>

using namespace lumora;
using namespace lumora::testing;
namespace fs = std::filesystem;

namespace lumora {
void PrintTo(Resimler const& r, std::ostream* out)
{
    *out << "{" << r.ID << ", \"" << r.KucukUrl << "\", \"" << r.OrjinalUrl << "\", " << r.BegeniSayisi << ", "
         << r.KeyA << ", " << r.KeyB << ", " << r.KeyC << "}";
}
}

namespace {

constexpr char const* token = "s3cret-Token-57";
std::string const replacement = "\xEF\xBF\xBD";
std::string const edit_finished = "D" + replacement + "zenleme bitti";

Yonetici& editor_of(AppHarness& app)
{
    engine::Object* holder = app.host().scene().find_any("Yonetici");
    Yonetici* editor = holder ? holder->get<Yonetici>() : nullptr;
    if (!editor)
        throw std::logic_error("the scene has no keyword editor");
    return *editor;
}

// Taps the home tile of a picture once the grid is revealed, and waits for its details.
ImageSelect& open_picture(AppHarness& app, std::int32_t id)
{
    GameManager& m = app.manager();
    EXPECT_TRUE(app.host().run_until([&] { return !m.routine_running("KatagoriResimleriTektekVer"); }));
    for (auto const& object : m.AnaResimlerListe) {
        ImageSelect* tile = pictures::tile_of(object);
        if (!tile || tile->ImageNO != id)
            continue;
        app.host().tap(tile->object());
        EXPECT_TRUE(app.host().run_until([&] { return !tile->routine_running(ImageSelect::details_routine); }));
        return *tile;
    }
    throw std::logic_error("no home tile for picture " + std::to_string(id));
}

// Types a keyword into the editor's field and presses enter, then waits for the server's answer.
void enter_keyword(AppHarness& app, std::string const& keyword)
{
    app.host().tap("GirilenDeger");
    app.host().type(keyword);
    app.host().key(engine::Key::Enter);
    EXPECT_TRUE(app.host().run_until([&] { return !editor_of(app).routine_running(Yonetici::edit_routine); }));
}

std::vector<Resimler> records_in(std::string const& text)
{
    std::vector<Resimler> out;
    auto document = json::Document::parse(text);
    if (!document)
        return out;
    json::Value list = document->root();
    for (std::size_t i = 0; i < list.size(); ++i) {
        json::Value e = list.at(i);
        auto text_of
            = [&](char const* name) { return e.member(name) ? e.member(name)->text_form() : std::string("?"); };
        auto int_of = [&](char const* name) { return e.member(name) ? e.member(name)->int32().value_or(-1) : -1; };
        out.emplace_back(int_of("ID"), text_of("KucukUrl"), text_of("OrjinalUrl"), int_of("BegeniSayisi"),
                         text_of("KeyA"), text_of("KeyB"), text_of("KeyC"));
    }
    return out;
}

std::optional<Resimler> record_of(std::vector<Resimler> const& records, std::int32_t id)
{
    auto found = std::find_if(records.begin(), records.end(), [id](Resimler const& r) { return r.ID == id; });
    return found == records.end() ? std::nullopt : std::optional<Resimler>(*found);
}

std::string read_text(fs::path const& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool file_holds(fs::path const& folder, std::string const& text)
{
    for (auto const& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file() && read_text(entry.path()).find(text) != std::string::npos)
            return true;
    }
    return false;
}

// The app with the editor on, against its own lumora-server or one that several cases share. The
// server's token is `token`; the app's token file holds `app_token` with white space around it
// (none: no token file at all).
struct EditorOnServer {
    std::unique_ptr<CatalogServer> own_server; // none when the server is shared
    CatalogServer& server;
    services::NoticeBoard notices; // outlives the app
    AppHarness app;

    explicit EditorOnServer(std::optional<std::string> app_token = token)
        : own_server(std::make_unique<CatalogServer>(token))
        , server(*own_server)
    {
        use(app_token);
    }
    EditorOnServer(CatalogServer& shared, std::optional<std::string> app_token) : server(shared) { use(app_token); }

    void use(std::optional<std::string> const& app_token)
    {
        app.settings().server = server.url();
        app.settings().editor = true;
        if (app_token)
            app.settings().maintainer_token_file
                = app.dir().write("maintainer-token", "  " + *app_token + "\n").string();
    }

    // False (with the reason) when the server or the catalog did not come up.
    ::testing::AssertionResult start(std::string const& scene = "Menu")
    {
        if (!server.running())
            return ::testing::AssertionFailure() << server.error();
        app.start(scene);
        app.engine().provide<services::NoticeBoard>(notices);
        if (!app.settle() || app.manager().sayim != 60)
            return ::testing::AssertionFailure() << "the catalog of 60 pictures did not arrive";
        return ::testing::AssertionSuccess();
    }

    std::string fetch(std::string const& path)
    {
        auto request = app.platform().web().get_text(server.url() + path);
        EXPECT_TRUE(app.host().run_until([&] { return request->done(); }));
        return request->text();
    }
    std::vector<Resimler> server_catalog(std::string const& file = "Phone.json")
    {
        return records_in(fetch("WallpaperPhotos/LumoraPhotos/" + file));
    }
    fs::path data_file(std::string const& name) const { return app.data() / name; }
    std::size_t keyword_posts()
    {
        return server.count("POST /Sorgular/KeyA.php") + server.count("POST /Sorgular/KeyB.php")
            + server.count("POST /Sorgular/KeyC.php");
    }
};

}

// The maintainer's edit: slot 2 of picture 57 becomes Beach. The label and the record change, the
// server stores it, and the home grid is written out, the open tile still with its previous
// keyword until its details come again. The keyword chip chose the slot without searching.
TEST(Yonetici, SlotTwoOfPicture57BecomesBeachEverywhere)
{
    EditorOnServer e;
    ASSERT_TRUE(e.start());
    GameManager& m = e.app.manager();
    Yonetici& editor = editor_of(e.app);
    ImageSelect& tile = open_picture(e.app, 57);
    std::string const before = tile._KeyB;
    ASSERT_NE(before, "Beach");
    EXPECT_EQ(editor.KeyBTxt->text, before);

    e.app.host().tap("KeyBButton");
    EXPECT_EQ(editor.TagNo, 2);
    EXPECT_TRUE(m.ResimDetayMenu->active());
    EXPECT_EQ(m.AnaResimlerListe.size(), 60u);
    e.app.host().clear_log();
    enter_keyword(e.app, "Beach");

    EXPECT_EQ(editor.KeyBTxt->text, "Beach");
    EXPECT_EQ(m.IDILeBul(57)->KeyB, "Beach");
    EXPECT_EQ(editor.KeyBelge, "KeyB");
    EXPECT_EQ(editor.tabloadi, "Lumorafull");
    std::string const written = e.app.data().string() + "/Phone.json Veri G" + replacement + "ncellendill";
    EXPECT_EQ(e.app.host().log(), (std::vector<std::string> { edit_finished, written, "OK" }));
    EXPECT_EQ(record_of(e.server_catalog(), 57)->KeyB, "Beach");
    EXPECT_EQ(e.notices.shown(), std::vector<std::string> {});

    std::vector<Resimler> file = records_in(read_text(e.data_file("Phone.json")));
    ASSERT_EQ(file.size(), 60u);
    EXPECT_EQ(file[3], Resimler(57, "", "", tile.BegeniSayisi, tile._KeyA, before, tile._KeyC));
    // A picture never opened carries the home grid's like count, 0, whatever the server counts.
    Resimler const last = *record_of(e.server_catalog(), 1);
    EXPECT_EQ(file.back(), Resimler(1, "", "", 0, last.KeyA, last.KeyB, last.KeyC));
}

// The request itself: the fields in order, the table name, and the token only in its header.
TEST(Yonetici, EditSendsTheFieldsInOrderAndTheTokenOnlyInItsHeader)
{
    AppHarness app;
    app.serve_catalog("Menu", pictures::catalog_of({ 57 }));
    pictures::serve_pictures(app.server());
    pictures::serve_details(app.server());
    app.server().reply("POST", "/Sorgular/KeyB.php", 200, "OK;");
    app.settings().editor = true;
    app.settings().maintainer_token_file
        = app.dir().write("maintainer-token", std::string("\t") + token + "  \n").string();
    app.start("Menu");
    ASSERT_TRUE(app.settle());
    open_picture(app, 57);
    app.host().tap("KeyBButton");
    enter_keyword(app, "Beach");

    auto requests = app.server().requests();
    auto post
        = std::find_if(requests.begin(), requests.end(), [](auto const& r) { return r.path == "/Sorgular/KeyB.php"; });
    ASSERT_NE(post, requests.end());
    EXPECT_EQ(post->form(),
              (StubHttpServer::Fields { { "ID", "57" }, { "Keya", "Beach" }, { "taploadi", "Lumorafull" } }));
    EXPECT_EQ(post->header("Authorization"), std::string("Bearer ") + token);
    for (auto const& r : requests) {
        if (r.path != "/Sorgular/KeyB.php") {
            EXPECT_EQ(r.header("Authorization"), "") << r.path;
        }
    }
    for (auto const& line : app.host().log())
        EXPECT_EQ(line.find(token), std::string::npos) << line;
    EXPECT_FALSE(file_holds(app.data(), token));
}

// In "Yatay" the tablet set changes and the file is the tablet catalog.
TEST(Yonetici, LandscapeEditsTheWideSetAndWritesTabletJson)
{
    EditorOnServer e;
    ASSERT_TRUE(e.start("Yatay"));
    open_picture(e.app, 57);
    e.app.host().tap("KeyAButton");
    enter_keyword(e.app, "Harbour");

    EXPECT_EQ(editor_of(e.app).tabloadi, "Lumorawide");
    EXPECT_EQ(record_of(e.server_catalog("Tablet.json"), 57)->KeyA, "Harbour");
    EXPECT_NE(record_of(e.server_catalog("Phone.json"), 57)->KeyA, "Harbour");
    EXPECT_EQ(records_in(read_text(e.data_file("Tablet.json"))).size(), 60u);
    EXPECT_FALSE(fs::exists(e.data_file("Phone.json")));
    EXPECT_TRUE(e.app.host().logged(e.app.data().string() + "/Tablet.json Veri G" + replacement + "ncellendill"));
}

// The space key writes the home grid as it stands: every picture, highest first, with empty
// addresses and the grid's like counts; or an empty list while a search found nothing.
TEST(Yonetici, SpaceKeyWritesTheHomeGridAsItStands)
{
    EditorOnServer e;
    ASSERT_TRUE(e.start());
    e.app.host().key(engine::Key::Space);
    std::string text = read_text(e.data_file("Phone.json"));
    EXPECT_TRUE(text.starts_with(R"([{"ID":60,"KucukUrl":"","OrjinalUrl":"","BegeniSayisi":0,"KeyA":")"))
        << text.substr(0, 80);
    std::vector<Resimler> expected = e.server_catalog();
    std::reverse(expected.begin(), expected.end());
    for (Resimler& r : expected)
        r = Resimler(r.ID, "", "", 0, r.KeyA, r.KeyB, r.KeyC);
    EXPECT_EQ(records_in(text), expected);

    GameManager& m = e.app.manager();
    m.GirilenVeri->set_text("Qqzzx");
    m.AramaBaslat();
    e.app.host().frame();
    ASSERT_TRUE(m.AnaResimlerListe.empty());
    e.app.host().key(engine::Key::Space);
    EXPECT_EQ(read_text(e.data_file("Phone.json")), "[]");
}

// Finishing an edit before any slot was chosen changes, sends and writes nothing.
TEST(Yonetici, NoSlotChosenSendsAndWritesNothing)
{
    EditorOnServer e;
    ASSERT_TRUE(e.start());
    Yonetici& editor = editor_of(e.app);
    ImageSelect& tile = open_picture(e.app, 57);
    Resimler const before = *e.app.manager().IDILeBul(57);
    e.app.host().clear_log();
    enter_keyword(e.app, "Beach");

    EXPECT_EQ(editor.TagNo, 0);
    EXPECT_EQ(e.app.host().log(),
              std::vector<std::string> {
                  "Keyword edit not applied: no keyword slot is chosen (tap one of the picture's keywords first)" });
    EXPECT_EQ(*e.app.manager().IDILeBul(57), before);
    EXPECT_EQ(editor.KeyATxt->text + editor.KeyBTxt->text + editor.KeyCTxt->text, tile._KeyA + tile._KeyB + tile._KeyC);
    EXPECT_FALSE(fs::exists(e.data_file("Phone.json")));
    e.server.stop();
    EXPECT_EQ(e.keyword_posts(), 0u);
}

// A token the server does not accept, or none at all: the server's catalog stays as it was and
// the app says so in the log and in a notice; the local steps of the edit still happen. The cases
// share one server: a refused edit leaves it as the next case expects it.
TEST(Yonetici, RefusedTokenLeavesTheServerUnchangedAndSaysSo)
{
    struct Case {
        char const* name;
        std::optional<std::string> app_token;
    };
    Case const cases[] = { { "wrong token", std::string("not-the-token") }, { "no token file", std::nullopt } };
    CatalogServer server(token);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        EditorOnServer e(server, c.app_token);
        ASSERT_TRUE(e.start());
        std::string const stored = record_of(e.server_catalog(), 57)->KeyB;
        open_picture(e.app, 57);
        e.app.host().tap("KeyBButton");
        enter_keyword(e.app, "Beach");

        std::string const reason = "the server refused the maintainer token (HTTP 403)";
        EXPECT_TRUE(e.app.host().logged("KeyB.php: the keyword of picture 57 was not stored: " + reason));
        EXPECT_EQ(e.notices.shown(), std::vector<std::string> { "Keyword not stored: " + reason });
        EXPECT_EQ(record_of(e.server_catalog(), 57)->KeyB, stored);
        EXPECT_EQ(editor_of(e.app).KeyBTxt->text, "Beach");
        EXPECT_EQ(e.app.manager().IDILeBul(57)->KeyB, "Beach");
        EXPECT_TRUE(fs::exists(e.data_file("Phone.json")));
    }
    server.stop();
    // One post per case, each refused.
    EXPECT_EQ(server.count("POST /Sorgular/KeyB.php"), std::size(cases));
    EXPECT_EQ(server.count("POST /Sorgular/KeyB.php 403"), std::size(cases));
}

// A keyword that would break the scripts' ";" replies, holds a control character or is not
// well-formed UTF-8 is refused by the editor before anything changes, and by the server alike:
// the two hold one rule, so the editor never writes locally what the server will not store.
TEST(Yonetici, KeywordsTheRepliesCannotCarryAreRefusedByEditorAndServerAlike)
{
    EditorOnServer e;
    ASSERT_TRUE(e.start());
    Yonetici& editor = editor_of(e.app);
    open_picture(e.app, 57);
    e.app.host().tap("KeyBButton");
    Resimler const before = *e.app.manager().IDILeBul(57);
    std::string const label = editor.KeyBTxt->text;
    auto server_status = [&](std::string const& keyword) {
        auto request = e.app.platform().web().post_form(
            e.server.url() + "Sorgular/KeyB.php", { { "ID", "58" }, { "Keya", keyword }, { "taploadi", "Lumorafull" } },
            { { "Authorization", std::string("Bearer ") + token } });
        EXPECT_TRUE(e.app.host().run_until([&] { return request->done(); }));
        return request->status();
    };
    for (char const* keyword : { "Sea;Night", "Two\nLines", "Tab\tbed", "Next\xC2\x85Line", "Bell\x7F", "Lone\xFF",
                                 "Cut\xC3", "\xC3(", "Over\xC0\xAFlong", "Surrogate\xED\xA0\x80" }) {
        SCOPED_TRACE(::testing::PrintToString(std::string(keyword)));
        e.app.host().clear_log();
        editor.GirilenDeger->set_text(keyword);
        editor.DuzenlemeBittiGuncelle();
        EXPECT_EQ(e.app.host().log(),
                  std::vector<std::string> {
                      "Keyword edit not applied: a keyword cannot hold \";\", a control character or broken UTF-8" });
        EXPECT_EQ(*e.app.manager().IDILeBul(57), before);
        EXPECT_EQ(editor.KeyBTxt->text, label);
        EXPECT_FALSE(Yonetici::storable(keyword));
        EXPECT_EQ(server_status(keyword), 400);
    }
    EXPECT_FALSE(fs::exists(e.data_file("Phone.json")));
    // What the editor lets through, the server stores.
    for (char const* keyword : { "", "Meer und S\xC3\xBC\xC3\x9F", "\xF0\x9F\x8C\x8A Wave", "A~B" }) {
        SCOPED_TRACE(::testing::PrintToString(std::string(keyword)));
        EXPECT_TRUE(Yonetici::storable(keyword));
        EXPECT_EQ(server_status(keyword), 200);
    }
    e.server.stop();
    // Only the test's own fourteen posts reached the server: the editor sent none.
    EXPECT_EQ(e.keyword_posts(), 14u);
}

// Without an open picture, or when the open picture has no catalog record, nothing is applied.
TEST(Yonetici, NoOpenPictureAppliesNothing)
{
    EditorOnServer e;
    ASSERT_TRUE(e.start());
    GameManager& m = e.app.manager();
    Yonetici& editor = editor_of(e.app);
    editor.TagNo = 2;
    editor.GirilenDeger->set_text("Beach");
    e.app.host().clear_log();
    editor.DuzenlemeBittiGuncelle();
    EXPECT_EQ(e.app.host().log(), std::vector<std::string> { "Keyword edit not applied: no picture is open" });

    open_picture(e.app, 57);
    m.Orjinaldata.erase(
        std::remove_if(m.Orjinaldata.begin(), m.Orjinaldata.end(), [](Resimler const& r) { return r.ID == 57; }),
        m.Orjinaldata.end());
    std::string const label = editor.KeyBTxt->text;
    e.app.host().clear_log();
    editor.DuzenlemeBittiGuncelle();
    EXPECT_EQ(e.app.host().log(),
              std::vector<std::string> { "Keyword edit not applied: picture 57 is not in the catalog" });
    EXPECT_EQ(editor.KeyBTxt->text, label);
    EXPECT_EQ(editor.veri, "");
    EXPECT_FALSE(fs::exists(e.data_file("Phone.json")));
    e.server.stop();
    EXPECT_EQ(e.keyword_posts(), 0u);
}

// The reference catalog of the other collection: read by the catalog's rules, counted and logged.
TEST(Yonetici, ReferenceCatalogIsReadAndCounted)
{
    struct Case {
        char const* name;
        int status;
        std::string body;
        std::vector<std::string> log;
        std::size_t records;
    };
    std::string const unreachable = "Veriyok siteye eri" + replacement + "im yok";
    AppHarness app;
    app.serve_catalog("Menu", "[]");
    app.settings().editor = true;
    app.start("Menu");
    ASSERT_TRUE(app.settle());
    Yonetici& editor = editor_of(app);
    std::string const address = editor.reference_address();
    EXPECT_EQ(address, app.server().url("wallpaperPhotos/VeldmarkPhotos/Phone.json"));
    Case const cases[] = {
        { "missing", 404, "not found", { unreachable, "0  adet resim var", "veri Okunuyor" }, 0 },
        { "two pictures", 200, pictures::catalog_of({ 4, 9 }), { "2  adet resim var", "veri Okunuyor" }, 2 },
        { "cut short",
          200,
          R"([{"ID":4,"KucukUrl":"","OrjinalUrl":"","BegeniSayisi":1,"KeyA":"a","KeyB":"b","KeyC":"c"},{"ID":5}])",
          { "Reference catalog " + address + ": element 1 \"KucukUrl\" is missing; reading stopped after 1 pictures",
            "1  adet resim var", "veri Okunuyor" },
          1 },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        app.server().reply("GET", "/wallpaperPhotos/VeldmarkPhotos/Phone.json", c.status, c.body);
        app.host().clear_log();
        editor.IlkAdim();
        ASSERT_TRUE(app.host().run_until([&] { return !editor.routine_running(Yonetici::reference_routine); }));
        EXPECT_EQ(app.host().log(), c.log);
        EXPECT_EQ(editor.TekKullanimlikResimler.size(), c.records);
    }
}

// Without the setting there is no editor: the chips search, and the space key writes nothing.
TEST(Yonetici, NoEditorWithoutTheSetting)
{
    AppHarness app;
    app.serve_catalog("Menu", pictures::catalog_of({ 57 }));
    app.start("Menu");
    ASSERT_TRUE(app.settle());
    EXPECT_EQ(app.host().scene().find_any("Yonetici"), nullptr);
    EXPECT_EQ(app.host().scene().find_any("YoneticiPanel"), nullptr);
    for (char const* chip : { "KeyAButton", "KeyBButton", "KeyCButton" }) {
        KeyClikt* clikt = app.host().scene().find_any(chip)->get<KeyClikt>();
        ASSERT_NE(clikt, nullptr);
        EXPECT_FALSE(clikt->yonetici);
    }
    app.host().key(engine::Key::Space);
    EXPECT_FALSE(fs::exists(app.data() / "Phone.json"));
}
