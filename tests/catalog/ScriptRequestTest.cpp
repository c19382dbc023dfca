// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// How every script call talks to the server: the table name, the form, the address, the reply.
#include "app/GameManager.h"
#include "app_support/AppHarness.h"
#include "usecases/ScriptRequest.h"
#include "platform/engine/Routine.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using lumora::ScriptRequest;
using lumora::testing::AppHarness;
using lumora::testing::StubHttpServer;

// The layout suffix hangs on an exact, case-sensitive match: "PhoneFull" gives "full", while
// "PhoneYatay" and even the lower-case "phonefull" give "wide". The scene names lead to the same
// two tables, so a name worked out from the scene agrees with one worked out from the view.
TEST(ScriptRequest, TableNameKeepsTheIdentityWordAndAddsTheLayout)
{
    EXPECT_EQ(ScriptRequest::table_for_view("Lumora", "PhoneFull"), "Lumorafull");
    EXPECT_EQ(ScriptRequest::table_for_view("Lumora", "PhoneYatay"), "Lumorawide");
    EXPECT_EQ(ScriptRequest::table_for_view("Lumora", "phonefull"), "Lumorawide");
    EXPECT_EQ(ScriptRequest::table_for_scene("Lumora", "Menu"), "Lumorafull");
    EXPECT_EQ(ScriptRequest::table_for_scene("Lumora", "Yatay"), "Lumorawide");
}

// A reply with n separators gives n + 1 pieces, so empty pieces are kept: "12;5;33;" has three and
// splits into four, the last one empty. Code that counts pieces must allow for that tail. Spaces
// stay in their piece, as in " c".
TEST(ScriptRequest, SplitReplyCutsAtEverySeparator)
{
    using Pieces = std::vector<std::string>;
    struct Case {
        char const* reply;
        Pieces pieces;
    };
    for (Case const& c :
         { Case { "", { "" } }, Case { "5;", { "5", "" } }, Case { "12;5;33;", { "12", "5", "33", "" } },
           Case { "128;Sea;Night;Blue", { "128", "Sea", "Night", "Blue" } }, Case { ";;", { "", "", "" } },
           Case { "a b; c", { "a b", " c" } } }) {
        EXPECT_EQ(ScriptRequest::split_reply(c.reply), c.pieces) << '"' << c.reply << '"';
    }
}

TEST(ScriptRequest, ReplyPiecesAsInt32)
{
    struct Case {
        char const* piece;
        std::optional<std::int32_t> value;
    };
    // Whitespace around the number is accepted, but any other leftover character, a second sign or
    // a gap inside gives no value instead of a partial number. 2147483648 is one past the top of
    // the range and is refused, not wrapped. The minimum is written as a subtraction because
    // 2147483648 alone does not fit a 32-bit int before the minus applies.
    for (Case const& c :
         { Case { "57", 57 }, Case { " 57\n", 57 }, Case { "+5", 5 }, Case { "-3", -3 }, Case { "007", 7 },
           Case { "2147483647", 2147483647 }, Case { "-2147483648", -2147483647 - 1 },
           Case { "2147483648", std::nullopt }, Case { "", std::nullopt }, Case { " ", std::nullopt },
           Case { "5a", std::nullopt }, Case { "1.0", std::nullopt }, Case { "+-5", std::nullopt },
           Case { "- 5", std::nullopt }, Case { "1 2", std::nullopt } }) {
        EXPECT_EQ(ScriptRequest::parse_int32(c.piece), c.value) << '"' << c.piece << '"';
    }
}

TEST(ScriptRequest, FormHasTheScriptFieldsInOrderThenTheTable)
{
    auto form
        = ScriptRequest("KeyB.php", "Lumorafull").field("ID", std::int64_t { 57 }).field("Keya", "Beach & Sun").form();
    // The values are compared before any form encoding, so the ampersand and the spaces stand as
    // given.
    ScriptRequest::Fields expected { { "ID", "57" }, { "Keya", "Beach & Sun" }, { "taploadi", "Lumorafull" } };
    EXPECT_EQ(form, expected);
    EXPECT_EQ(ScriptRequest("X.php", "T").field("toplamResim", std::int64_t { -12 }).form()[0].second, "-12");
}

TEST(ScriptRequest, AddressJoinsTheScriptFolderToTheServer)
{
    EXPECT_EQ(ScriptRequest::address("http://h:1", "BegenArt.php"), "http://h:1/Sorgular/BegenArt.php");
    // A base address that ends in a slash gets no second one, and its own path stays in front of
    // the script folder.
    EXPECT_EQ(ScriptRequest::address("http://h:1/lumora/", "BegenArt.php"), "http://h:1/lumora/Sorgular/BegenArt.php");
}

// Through the engine's services in each layout: the POST reaches the script under the server's
// path prefix with the controller's table name, and the reply comes back whole.
TEST(ScriptRequest, PostFromEachLayoutCarriesItsTableName)
{
    struct Case {
        char const* scene;
        char const* table;
    };
    for (Case c : { Case { "Menu", "Lumorafull" }, Case { "Yatay", "Lumorawide" } }) {
        SCOPED_TRACE(c.scene);
        AppHarness app;
        app.settings().server = app.server().base_url() + "/lumora";
        // The reply echoes the posted ID as its third piece, so the 57 found there later shows
        // that the form reached the script.
        app.server().on("POST", "/lumora/Sorgular/ResimDetayliinceleme.php", [](StubHttpServer::Request const& r) {
            return StubHttpServer::Reply::text("128;Sea;" + r.form_value("ID") + ";");
        });
        app.start(c.scene);
        ASSERT_TRUE(app.settle());

        auto& manager = app.manager();
        manager.tabloadi = ScriptRequest::table_for_view(manager.UygulamaAdim, manager.OyunGorunum);
        EXPECT_EQ(manager.tabloadi, c.table);
        auto request = ScriptRequest("ResimDetayliinceleme.php", manager.tabloadi)
                           .field("ID", std::int64_t { 57 })
                           .send(app.engine());
        ASSERT_TRUE(app.host().run_until([&] { return request->done(); }));

        EXPECT_EQ(ScriptRequest::split_reply(request->text()), (std::vector<std::string> { "128", "Sea", "57", "" }));
        // Starting the scene may send requests of its own, so only the last one is examined; the
        // emptiness check must come first, as back() needs an element.
        auto posts = app.server().requests();
        ASSERT_FALSE(posts.empty());
        auto const& post = posts.back();
        EXPECT_EQ(post.method, "POST");
        EXPECT_EQ(post.path, "/lumora/Sorgular/ResimDetayliinceleme.php");
        StubHttpServer::Fields expected { { "ID", "57" }, { "taploadi", c.table } };
        EXPECT_EQ(post.form(), expected);
    }
}

// A failed call completes with an empty text, which splits into one empty piece.
TEST(ScriptRequest, FailedCallCompletesWithAnEmptyReply)
{
    AppHarness app;
    app.settings().server = AppHarness::refused_address();
    app.start("Menu");
    auto request = ScriptRequest("BegenArt.php", "Lumorafull").field("ID", std::int64_t { 5 }).send(app.engine());
    // done() turns true for a refused connection too, otherwise this wait would fail.
    ASSERT_TRUE(app.host().run_until([&] { return request->done(); }));
    EXPECT_EQ(ScriptRequest::split_reply(request->text()), std::vector<std::string> { "" });
}
