// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "BackendTest.h"
#include "PostgresInstance.h"
#include "TestClient.h"
#include "TestServer.h"
#include "server/store/PostgresStore.h"
#include "server/store/StoreOpener.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace lumora::server::testing {
namespace {

TEST(ServerOnPostgres, ALostDatabaseConnectionIsAnswered503AndTheNextRequestConnectsAgain)
{
    LUMORA_REQUIRE_POSTGRES();
    ServerOptions options;
    options.threads = 1;
    TestServer server(options, TestServer::token, Backend::Postgres);
    TestClient client(server.port());
    std::string const like = "ID=2&taploadi=Lumorafull";
    ASSERT_EQ(client.post("/Sorgular/BegenArt.php", like).body, "6;");

    PostgresInstance::shared()->drop_connections(server.database());
    EXPECT_EQ(client.post("/Sorgular/BegenArt.php", like).status, 503);
    EXPECT_EQ(client.post("/Sorgular/BegenArt.php", like).body, "7;");
    EXPECT_EQ(client.get("/WallpaperPhotos/LumoraPhotos/Phone.json").status, 200);
}

TEST(ServerOnPostgres, LikesWhoseConnectionWasLostFailWithoutBeingStoredAndTheNextOnesAreStored)
{
    LUMORA_REQUIRE_POSTGRES();
    TestServer server({}, TestServer::token, Backend::Postgres);
    auto& store = server.store();
    std::vector<LikeChange> const likes { { server.phone(), 2, +1 }, { server.phone(), 3, +1 } };
    ASSERT_TRUE(store.change_likes_together(likes).likes[0].ok()); // the pool now holds connections
    PostgresInstance::shared()->drop_connections(server.database());
    auto const lost = store.change_likes_together(likes);
    ASSERT_EQ(lost.likes.size(), 2u);
    for (auto const& outcome : lost.likes) {
        ASSERT_FALSE(outcome.ok());
        EXPECT_EQ(outcome.error(), StoreError::Busy);
    }
    EXPECT_TRUE(lost.sets.empty());
    auto const again = store.change_likes_together(likes);
    ASSERT_TRUE(again.likes[0].ok() && again.likes[1].ok());
    EXPECT_EQ(*again.likes[0], 7);
    EXPECT_EQ(*again.likes[1], 130);
}

TEST(ServerOnPostgres, ProcessesStartingTogetherOnAnEmptyDatabaseMakeTheSchemaOnce)
{
    LUMORA_REQUIRE_POSTGRES();
    auto* postgres = PostgresInstance::shared();
    auto const database = postgres->fresh_database();
    std::atomic<int> opened { 0 };
    std::vector<std::thread> starters;
    starters.reserve(4);
    for (int i = 0; i < 4; ++i) {
        starters.emplace_back([&] {
            std::string why;
            auto store = PostgresStore::open(postgres->uri(database), 1, &why);
            if (!store.ok()) {
                ADD_FAILURE() << why;
            } else if ((*store)->ensure_set("Lumora", SetKind::Phone).ok()) {
                ++opened;
            }
        });
    }
    for (auto& starter : starters) {
        starter.join();
    }
    EXPECT_EQ(opened.load(), 4);
    EXPECT_EQ(postgres->query_value(database, "SELECT string_agg(version::text, ',') FROM schema_version"),
              std::to_string(PostgresStore::schema_version()));
    EXPECT_EQ(postgres->query_value(database, "SELECT count(*) FROM picture_sets"), "1");
}

TEST(ServerOnPostgres, AServerThatCannotBeReachedIsReportedWithoutItsPassword)
{
    std::string why;
    auto const store = open_store("postgresql://lumora:hunter2@127.0.0.1:1/nothing?connect_timeout=2", 1, why);
    ASSERT_FALSE(store.ok());
    EXPECT_EQ(store.error(), StoreError::CannotOpen);
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(printable_store_name("postgresql://lumora:hunter2@db.example:5432/lumora"),
              "postgresql://lumora:***@db.example:5432/lumora");
    EXPECT_EQ(printable_store_name("postgresql://lumora@db.example/lumora"), "postgresql://lumora@db.example/lumora");
}

}
}
