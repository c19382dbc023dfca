// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "app_support/AppHarness.h"
#include "browse/PictureServer.h"

#include "app/GameManager.h"
#include "catalog/OfflineBrowsing.h"
#include "catalog/VeritabaniManager.h"
#include "platform/engine/TextLabel.h"
#include "platform/store/DiskCache.h"
#include "protocol/CatalogChanges.h"
#include "protocol/CatalogRecords.h"
#include "protocol/PicturePaths.h"

#include <gtest/gtest.h>

using namespace lumora;
using namespace lumora::testing;
using namespace lumora::testing::pictures;

// A second start with a kept catalog asks only for the changes since it, and the app holds the
// catalog they make, in its order: a changed like count and a picture added at the end, the
// record count, the home grid and the kept copy (under the tag the server named) follow it.
TEST(LaunchChanges, ASecondStartAppliesTheChangesSinceTheKeptCatalog)
{
    AppHarness app;
    auto whole = StubHttpServer::Reply::bytes(catalog_of(30), "application/json");
    whole.headers.emplace_back("ETag", "\"v1\"");
    app.server().reply("GET", AppHarness::catalog_path("Menu"), whole);
    serve_pictures(app.server());
    app.start("Menu");
    ASSERT_TRUE(app.settle());
    ASSERT_EQ(app.manager().sayim, 30);

    std::string const changes = protocol::CatalogChangesWriter("\"v2\"", 31)
                                    .add(5, 999, "k2", "b5", "c")
                                    .add(31, 0, "New", "Night", "Sea")
                                    .take();
    app.server().on("GET", AppHarness::catalog_path("Menu"), [&](StubHttpServer::Request const& r) {
        if (r.query == "since=%22v1%22")
            return StubHttpServer::Reply::bytes(changes, "application/json");
        return StubHttpServer::Reply::text("the whole catalog was asked for", 500);
    });
    app.server().clear_requests();
    app.relaunch("Menu");
    ASSERT_TRUE(app.settle());
    GameManager& m = app.manager();
    ASSERT_TRUE(app.host().run_until([&] { return m.sayim == 31; }));
    ASSERT_EQ(m.Orjinaldata.size(), 31u);
    for (std::int32_t i = 0; i < 31; ++i)
        EXPECT_EQ(m.Orjinaldata[static_cast<std::size_t>(i)].ID, i + 1);
    EXPECT_EQ(m.Orjinaldata[4].BegeniSayisi, 999);
    EXPECT_EQ(m.Orjinaldata[5].BegeniSayisi, 106); // unchanged, as kept
    Resimler const added = m.Orjinaldata[30];
    EXPECT_EQ(added.KeyA, "New");
    EXPECT_EQ(added.KucukUrl,
              protocol::PicturePaths::picture_address("Lumora", protocol::Layout::Phone,
                                                      protocol::PictureSize::Thumbnail, 31));
    EXPECT_EQ(app.server().count("GET", AppHarness::catalog_path("Menu")), 1u);
    auto kept = app.engine().service<store::DiskCache>().find(m.Veritabani->URl);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->etag, "\"v2\"");
    EXPECT_EQ(kept->bytes, protocol::write_catalog(m.Orjinaldata));
}

// Offline as before: when the changes cannot be asked for (no server, or one that errs), the kept
// catalog stands in whole and the offline bar says why, as it does for the whole catalog.
TEST(LaunchChanges, WhenTheChangesCannotBeAskedForTheKeptCatalogStandsInAsBefore)
{
    struct Case {
        char const* what;
        bool server_stopped;
        std::string bar_begins;
    };
    Case const cases[] = {
        { "no server", true, "Server not reached: " },
        { "a server that errs", false, "Server error (HTTP 503): showing the saved catalog" },
    };
    for (auto const& c : cases) {
        AppHarness app;
        auto whole = StubHttpServer::Reply::bytes(catalog_of(30), "application/json");
        whole.headers.emplace_back("ETag", "\"v1\"");
        app.server().reply("GET", AppHarness::catalog_path("Menu"), whole);
        serve_pictures(app.server());
        app.start("Menu");
        ASSERT_TRUE(app.settle()) << c.what;
        if (c.server_stopped) {
            app.settings().probe = AppHarness::refused_address();
            app.server().stop();
        } else {
            app.server().reply("GET", AppHarness::catalog_path("Menu"), 503, "down for maintenance");
        }
        app.relaunch("Menu");
        ASSERT_TRUE(app.settle()) << c.what;
        GameManager& m = app.manager();
        OfflineBrowsing* offline = nullptr;
        ASSERT_TRUE(app.host().run_until([&] {
            offline = OfflineBrowsing::of(app.host().scene());
            return offline && offline->object().shown();
        })) << c.what
            << ": " << ::testing::PrintToString(app.host().log());
        EXPECT_TRUE(app.host().logged("the kept copy stands in")) << c.what;
        EXPECT_TRUE(offline->text->text.starts_with(c.bar_begins)) << c.what << ": " << offline->text->text;
        EXPECT_FALSE(m.InternetYokPanel->shown()) << c.what;
    }
}
