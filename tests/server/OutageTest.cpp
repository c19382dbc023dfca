// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "BackendTest.h"
#include "PostgresInstance.h"
#include "SpawnedServer.h"
#include "TestClient.h"
#include "server/store/PostgresStore.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

namespace lumora::server::testing {
namespace {

std::string const k_token = "outage-token";

// lumora-server processes on a PostgreSQL of the test's own, which the test stops and starts.
class ServerOutageOnPostgres : public ::testing::Test {
protected:
    void SetUp() override
    {
        LUMORA_REQUIRE_POSTGRES();
        std::string why;
        m_postgres = PostgresInstance::own(&why);
        ASSERT_NE(m_postgres, nullptr) << why;
        m_database = m_postgres->fresh_database();
        auto store = PostgresStore::open(m_postgres->uri(m_database), 2, &why);
        ASSERT_TRUE(store.ok()) << why;
        auto set = (*store)->ensure_set("Lumora", SetKind::Phone);
        ASSERT_TRUE(set.ok());
        std::vector<PictureRecord> pictures;
        for (std::int32_t id = 1; id <= 50; ++id) {
            pictures.push_back({ id, 0, { "Sea", "Sky", "Blue" } });
        }
        ASSERT_TRUE((*store)->add_pictures(*set, pictures).ok());
        std::filesystem::create_directories(m_dir.path() / "root");
        std::ofstream(m_dir.path() / "root/OtherGames.txt") << "https://example.org/\n";
        ::setenv("LUMORA_MAINTAINER_TOKEN", k_token.c_str(), 1);
    }
    void TearDown() override { ::unsetenv("LUMORA_MAINTAINER_TOKEN"); }

    std::unique_ptr<SpawnedServer> spawn()
    {
        return std::make_unique<SpawnedServer>(
            std::vector<std::string> { "--root", (m_dir.path() / "root").string(), "--db", m_postgres->uri(m_database),
                                       "--threads", "2", "--likes-per-minute", "0" },
            (m_dir.path() / ("server-" + std::to_string(++m_spawned) + ".log")).string());
    }

    // Every request that needs the store is told of an outage, never of a missing catalog or
    // script; what needs no store is answered as ever.
    static void expect_outage_answers(std::uint16_t port)
    {
        struct Case {
            char const* what;
            char const* method;
            char const* path;
            char const* form;
            long status;
        };
        Case const cases[] = {
            { "catalog", "GET", "/WallpaperPhotos/LumoraPhotos/Phone.json", "", 503 },
            { "catalog of an unknown collection", "GET", "/WallpaperPhotos/NonePhotos/Phone.json", "", 503 },
            { "like", "POST", "/Sorgular/BegenArt.php", "ID=3&taploadi=Lumorafull", 503 },
            { "unlike", "POST", "/Sorgular/BegenAzal.php", "ID=3&taploadi=Lumorafull", 503 },
            { "details", "POST", "/Sorgular/ResimDetayliinceleme.php", "ID=3&taploadi=Lumorafull", 503 },
            { "popular", "POST", "/Sorgular/PopuplerTumResimler.php", "taploadi=Lumorafull&toplamResim=5", 503 },
            { "keyword change", "POST", "/Sorgular/KeyA.php", "ID=3&taploadi=Lumorafull&Keya=Pine", 503 },
            { "probe", "GET", "/probe", "", 204 },
            { "static file", "GET", "/OtherGames.txt", "", 200 },
        };
        TestClient client(port);
        std::vector<std::string> const bearer { "Authorization: Bearer " + k_token };
        for (auto const& c : cases) {
            SCOPED_TRACE(c.what);
            auto const answer
                = std::string(c.method) == "GET" ? client.get(c.path) : client.post(c.path, c.form, bearer);
            EXPECT_EQ(answer.status, c.status);
            if (c.status == 503) {
                EXPECT_EQ(answer.header("retry-after"), "1");
            }
        }
    }

    static bool catalog_served(std::uint16_t port)
    {
        for (int i = 0; i < 300; ++i) {
            TestClient client(port);
            if (client.get("/WallpaperPhotos/LumoraPhotos/Phone.json").status == 200) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    std::int64_t stored_likes()
    {
        return std::stoll(m_postgres->query_value(m_database, "SELECT COALESCE(SUM(likes), 0) FROM pictures"));
    }

    lumora::testing::TempDir m_dir;
    std::unique_ptr<PostgresInstance> m_postgres;
    std::string m_database;
    int m_spawned = 0;
};

TEST_F(ServerOutageOnPostgres, AServerStartedBeforeItsDatabaseAnswers503UntilItIsUp)
{
    ASSERT_TRUE(m_postgres->halt());
    auto server = spawn();
    ASSERT_NE(server->port(), 0) << server->startup_output();
    expect_outage_answers(server->port());
    ASSERT_TRUE(m_postgres->resume());
    EXPECT_TRUE(catalog_served(server->port()));
    TestClient client(server->port());
    EXPECT_EQ(client.post("/Sorgular/BegenArt.php", "ID=3&taploadi=Lumorafull").body, "1;");
    EXPECT_EQ(server->logged("the database cannot be reached yet").size(), 1u);
    EXPECT_EQ(server->logged("the database is reached").size(), 1u);
}

TEST_F(ServerOutageOnPostgres, ADatabaseStoppedMidStormIsAnsweredAsAnOutageAndLosesNoAcknowledgedLike)
{
    auto server = spawn();
    ASSERT_NE(server->port(), 0) << server->startup_output();
    ASSERT_TRUE(catalog_served(server->port()));
    std::atomic<bool> done { false };
    std::atomic<std::int64_t> acknowledged { 0 };
    std::atomic<std::int64_t> refused { 0 };
    std::atomic<std::int64_t> other { 0 };
    std::vector<std::thread> clients;
    clients.reserve(16);
    for (int c = 0; c < 16; ++c) {
        clients.emplace_back([&, c] {
            TestClient client(server->port());
            for (int i = 0; !done.load(); ++i) {
                auto const answer = client.post("/Sorgular/BegenArt.php",
                                                "ID=" + std::to_string(1 + (c * 7 + i) % 50) + "&taploadi=Lumorafull");
                if (answer.status == 200 && !answer.body.empty()) {
                    ++acknowledged;
                } else if (answer.status == 503 && answer.header("retry-after") == "1") {
                    ++refused;
                } else {
                    ++other;
                }
            }
        });
    }
    auto wait_for = [&](auto condition) {
        for (int i = 0; i < 300 && !condition(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return condition();
    };
    EXPECT_TRUE(wait_for([&] { return acknowledged.load() >= 200; }));
    ASSERT_TRUE(m_postgres->halt());
    EXPECT_TRUE(wait_for([&] { return refused.load() >= 50; }));
    expect_outage_answers(server->port());
    ASSERT_TRUE(m_postgres->resume());
    auto const acknowledged_at_return = acknowledged.load();
    EXPECT_TRUE(wait_for([&] { return acknowledged.load() >= acknowledged_at_return + 200; }));
    done = true;
    for (auto& client : clients) {
        client.join();
    }
    EXPECT_EQ(other.load(), 0);
    // A like under way when the database went may have been stored and still refused (its
    // commit could not be confirmed); none acknowledged is missing.
    auto const stored = stored_likes();
    EXPECT_GE(stored, acknowledged.load());
    EXPECT_LE(stored, acknowledged.load() + refused.load());
    EXPECT_EQ(server->logged("lost the database").size(), 1u);
    EXPECT_EQ(server->logged("the database is back").size(), 1u);
}

}
}
