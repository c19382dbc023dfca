#include "BackendTest.h"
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
            m_processes.push_back(std::make_unique<SpawnedServer>(std::vector<std::string> {
                "--root", m_server->root().string(), "--db", m_server->db(), "--threads", "2" }));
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
