// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "BackendTest.h"
#include "PostgresInstance.h"
#include "SpawnedServer.h"
#include "TestClient.h"
#include "TestServer.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <charconv>
#include <memory>
#include <thread>
#include <vector>

namespace lumora::server::testing {
namespace {

std::string const k_catalog = "/WallpaperPhotos/LumoraPhotos/Phone.json";
std::string const k_like = "ID=2&taploadi=Lumorafull"; // picture 2 starts with 5 likes

// Several lumora-server programs on the PostgreSQL database and the root of one TestServer.
class ServerProcessesOnPostgres : public ::testing::Test {
protected:
    void SetUp() override { LUMORA_REQUIRE_POSTGRES(); }

    void start(std::size_t count)
    {
        ServerOptions options;
        options.threads = 1;
        m_server = std::make_unique<TestServer>(options, TestServer::token, Backend::Postgres);
        for (std::size_t i = 0; i < count; ++i) {
            m_processes.push_back(std::make_unique<SpawnedServer>(
                std::vector<std::string> { "--root", m_server->root().string(), "--db", m_server->db(), "--threads",
                                           "2", "--likes-per-minute", "0" }));
            ASSERT_NE(m_processes.back()->port(), 0) << m_processes.back()->startup_output();
        }
    }

    std::uint16_t port(std::size_t i) const { return m_processes[i]->port(); }
    SpawnedServer& process(std::size_t i) { return *m_processes[i]; }

    // Every process answers the catalog with the same bytes and the same tag; that tag.
    std::string catalog_agreed_by_all()
    {
        TestClient first(port(0));
        auto const expected = first.get(k_catalog);
        EXPECT_EQ(expected.status, 200);
        for (std::size_t i = 1; i < m_processes.size(); ++i) {
            TestClient other(port(i));
            auto const seen = other.get(k_catalog);
            EXPECT_EQ(seen.header("etag"), expected.header("etag")) << "process " << i;
            EXPECT_EQ(seen.body, expected.body) << "process " << i;
        }
        return expected.header("etag");
    }

    std::int64_t likes_of_picture_2(std::uint16_t at)
    {
        TestClient client(at);
        auto const details = client.post("/Sorgular/ResimDetayliinceleme.php", k_like).body;
        std::int64_t likes = -1;
        std::from_chars(details.data(), details.data() + details.size(), likes);
        return likes;
    }

    std::unique_ptr<TestServer> m_server;
    std::vector<std::unique_ptr<SpawnedServer>> m_processes;
};

TEST_F(ServerProcessesOnPostgres, ALikeInEitherProcessShowsInTheOthersCatalogUnderTheSameTag)
{
    start(2);
    auto const before = catalog_agreed_by_all();
    for (std::size_t liker = 0; liker < 2; ++liker) {
        SCOPED_TRACE("like in process " + std::to_string(liker));
        TestClient client(port(liker));
        auto const previous = catalog_agreed_by_all();
        ASSERT_EQ(client.post("/Sorgular/BegenArt.php", k_like).status, 200);
        EXPECT_NE(catalog_agreed_by_all(), previous);
    }
    EXPECT_NE(catalog_agreed_by_all(), before);
    TestClient client(port(1));
    EXPECT_NE(client.get(k_catalog).body.find(R"("BegeniSayisi":7,)"), std::string::npos);
}

TEST_F(ServerProcessesOnPostgres, SixtyFourClientsOverSeveralProcessesAddExactlyTheirLikes)
{
    for (std::size_t processes : { 2u, 4u }) {
        SCOPED_TRACE(std::to_string(processes) + " processes");
        m_processes.clear();
        start(processes);
        std::atomic<int> refused { 0 };
        std::vector<std::thread> clients;
        for (std::size_t c = 0; c < 64; ++c) {
            clients.emplace_back([&, c] {
                TestClient client(port(c % processes));
                for (int i = 0; i < 100; ++i) {
                    if (client.post("/Sorgular/BegenArt.php", k_like).status != 200) {
                        ++refused;
                    }
                }
            });
        }
        for (auto& client : clients) {
            client.join();
        }
        EXPECT_EQ(refused.load(), 0);
        EXPECT_EQ(likes_of_picture_2(port(processes - 1)), 5 + 6400);
        catalog_agreed_by_all();
    }
}

// Likes spread over 200 pictures of one set from 64 clients: each process's batches lock rows
// that the others' batches lock too, in every order the clients happen to make.
TEST_F(ServerProcessesOnPostgres, LikesSpreadOverASetAreCountedExactlyWithoutADeadlock)
{
    auto* postgres = PostgresInstance::shared();
    for (std::size_t processes : { 2u, 4u }) {
        SCOPED_TRACE(std::to_string(processes) + " processes");
        m_processes.clear();
        start(processes);
        auto const& database = m_server->database();
        auto const set_key = std::to_string(m_server->phone().key);
        ASSERT_TRUE(postgres->execute(database,
                                      "INSERT INTO pictures (set_key, id, likes, key_a, key_b, key_c) SELECT " + set_key
                                          + ", g, 0, 'A', 'B', 'C' FROM generate_series(100, 299) g"));
        auto const deadlocks_before = postgres->times_logged("deadlock detected");
        std::mutex mutex;
        std::vector<std::int64_t> acknowledged(200, 0);
        int refused = 0;
        std::vector<std::thread> clients;
        for (std::size_t c = 0; c < 64; ++c) {
            clients.emplace_back([&, c] {
                TestClient client(port(c % processes));
                std::uint32_t random = 2654435761u * static_cast<std::uint32_t>(c + 1);
                for (int i = 0; i < 60; ++i) {
                    random = random * 1664525u + 1013904223u;
                    auto const picture = static_cast<int>((random >> 8) % 200);
                    auto const answer = client.post("/Sorgular/BegenArt.php",
                                                    "ID=" + std::to_string(100 + picture) + "&taploadi=Lumorafull");
                    std::lock_guard lock(mutex);
                    if (answer.status == 200 && !answer.body.empty()) {
                        ++acknowledged[static_cast<std::size_t>(picture)];
                    } else {
                        ++refused;
                    }
                }
            });
        }
        for (auto& client : clients) {
            client.join();
        }
        EXPECT_EQ(refused, 0);
        std::string expected;
        for (std::size_t i = 0; i < acknowledged.size(); ++i) {
            expected += (i > 0 ? "," : "") + std::to_string(100 + i) + ":" + std::to_string(acknowledged[i]);
        }
        EXPECT_EQ(postgres->query_value(database,
                                        "SELECT string_agg(id || ':' || likes, ',' ORDER BY id) FROM pictures "
                                        "WHERE set_key = "
                                            + set_key + " AND id >= 100"),
                  expected);
        EXPECT_EQ(postgres->times_logged("deadlock detected"), deadlocks_before);
        catalog_agreed_by_all();
    }
}

TEST_F(ServerProcessesOnPostgres, EveryAcknowledgedLikeOutlivesAProcessKilledMidStorm)
{
    start(2);
    std::mutex mutex;
    std::condition_variable progressed;
    std::int64_t acknowledged = 0;
    std::int64_t sent = 0;
    int finished = 0;
    std::vector<std::thread> clients;
    for (std::size_t c = 0; c < 64; ++c) {
        clients.emplace_back([&, c] {
            TestClient client(port(c % 2));
            for (int i = 0; i < 100; ++i) {
                {
                    std::lock_guard lock(mutex);
                    ++sent;
                }
                auto const answer = client.post("/Sorgular/BegenArt.php", k_like);
                if (answer.status == 0) {
                    break; // its process is gone
                }
                if (answer.status == 200 && !answer.body.empty()) {
                    std::lock_guard lock(mutex);
                    ++acknowledged;
                    progressed.notify_all();
                }
            }
            std::lock_guard lock(mutex);
            ++finished;
            progressed.notify_all();
        });
    }
    // Killed once a good part of the storm has been answered, while the rest is under way.
    {
        std::unique_lock lock(mutex);
        progressed.wait(lock, [&] { return acknowledged >= 1500 || finished == 64; });
    }
    process(1).end(SIGKILL);
    for (auto& client : clients) {
        client.join();
    }
    auto const stored = likes_of_picture_2(port(0));
    EXPECT_GE(stored, 5 + acknowledged);
    EXPECT_LE(stored, 5 + sent); // a like under way at the kill may be stored unanswered
    EXPECT_LT(acknowledged, 6400);
}

}
}
