// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "BackendTest.h"
#include "platform/core/PercentEncoding.h"
#include "SpawnedServer.h"
#include "TestClient.h"
#include "TestServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <regex>
#include <thread>
#include <vector>

namespace lumora::server::testing {
namespace {

// The metrics port, once the program has named it in its log.
std::uint16_t metrics_port(SpawnedServer const& server)
{
    // The program is started with metrics port 0, which lets the system choose, so the log line is
    // where the real number is found. The group in brackets captures it.
    std::regex const named("metrics on 127\\.0\\.0\\.1 port ([0-9]+)");
    // The log may not hold the line yet, so it is read up to 100 times, 50 ms apart, which is
    // about five seconds. After that 0 is returned, which the caller treats as a failure.
    for (int i = 0; i < 100; ++i) {
        for (auto const& line : server.logged("metrics on")) {
            std::smatch found;
            if (std::regex_search(line, found, named)) {
                return static_cast<std::uint16_t>(std::stoi(found[1]));
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return 0;
}

TEST(ServerMetricsOnPostgres, AScrapeOfItsOwnAddressCountsRequestsLikesAndThePool)
{
    LUMORA_REQUIRE_POSTGRES();
    ServerOptions options;
    // This server supplies the pictures and the Postgres database. The requests below go to the
    // separate program started next on the same root and database, so the counts are that
    // program's own.
    TestServer data(options, TestServer::token, Backend::Postgres);
    SpawnedServer server({ "--root", data.root().string(), "--db", data.db(), "--metrics-listen", "0" },
                         (data.folder() / "metrics-server.log").string());
    ASSERT_NE(server.port(), 0) << server.startup_output();
    auto const port = metrics_port(server);
    ASSERT_NE(port, 0);

    TestClient client(server.port());
    // The counts expected further down follow from these requests one by one, so adding or
    // dropping a request here means changing the list as well.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(client.get("/probe").status, 204);
    }
    auto const catalog = client.get("/WallpaperPhotos/LumoraPhotos/Phone.json");
    EXPECT_EQ(catalog.status, 200);
    EXPECT_EQ(client.post("/Sorgular/BegenArt.php", "ID=2&taploadi=Lumorafull").status, 200);
    // The tag is percent-encoded because it travels in the query here and not in a header. With
    // "since" the request is counted as catalog_changes, which is why the plain catalog route
    // stays at 1.
    EXPECT_EQ(client
                  .get("/WallpaperPhotos/LumoraPhotos/Phone.json?since="
                       + percent_encode_path_segment(catalog.header("etag")))
                  .status,
              200);
    // A like for a missing picture is still answered with 200. The route therefore counts two
    // requests, while the outcomes split into one stored and one unknown.
    EXPECT_EQ(client.post("/Sorgular/BegenArt.php", "ID=99&taploadi=Lumorafull").status, 200);
    EXPECT_EQ(client.get("/nothing/here").status, 404);
    // Not on the clients' port.
    EXPECT_EQ(client.get("/metrics").status, 404);

    // The line end is part of each expected sample, so that a count of 3 is not found inside 30.
    // The two 404 replies above share the route "other", whatever their path.
    std::vector<std::string> const expected {
        "lumora_requests_total{route=\"probe\",status=\"204\"} 3\n",
        "lumora_requests_total{route=\"catalog\",status=\"200\"} 1\n",
        "lumora_requests_total{route=\"catalog_changes\",status=\"200\"} 1\n",
        "lumora_requests_total{route=\"BegenArt.php\",status=\"200\"} 2\n",
        "lumora_requests_total{route=\"other\",status=\"404\"} 2\n",
        "lumora_request_duration_seconds_bucket{route=\"probe\",le=\"+Inf\"} 3\n",
        "lumora_request_duration_seconds_count{route=\"catalog\"} 1\n",
        "# TYPE lumora_request_duration_seconds histogram\n",
        "lumora_likes_total{outcome=\"stored\"} 1\n",
        "lumora_likes_total{outcome=\"unknown\"} 1\n",
        "lumora_store_errors_total 0\n",
        "lumora_db_pool_connections{state=\"in_use\"} 0\n",
        "# TYPE lumora_open_connections gauge\n",
    };
    auto holds_all = [&](std::string const& body) {
        return std::all_of(expected.begin(), expected.end(),
                           [&](std::string const& line) { return body.find(line) != std::string::npos; });
    };
    // A request is counted once its reply has gone out, so the client may have the last reply
    // before the server has counted it (and the pool taken back its connection): the scrape is
    // taken again until it holds them, as a scraper's next visit would.
    TestClient scraper(port);
    auto scrape = scraper.get("/metrics");
    // The loop ends when all lines are there, when a scrape fails, or after 30 seconds, so a wrong
    // count fails the test instead of hanging it.
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
         scrape.status == 200 && !holds_all(scrape.body) && std::chrono::steady_clock::now() < until;
         scrape = scraper.get("/metrics"))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(scrape.status, 200);
    EXPECT_EQ(scrape.header("content-type"), "text/plain; version=0.0.4; charset=utf-8");
    // Checked again line by line, so that a failure names the missing sample, which holds_all
    // cannot do.
    for (auto const& line : expected)
        EXPECT_NE(scrape.body.find(line), std::string::npos) << line << scrape.body;
    std::regex const pool("lumora_db_pool_size ([0-9]+)\n");
    std::smatch size;
    ASSERT_TRUE(std::regex_search(scrape.body, size, pool)) << scrape.body;
    // The pool's size is not fixed by this test, so it is read out of the text and only has to be
    // above zero.
    EXPECT_GT(std::stoi(size[1]), 0);
    // The metrics port answers 404 for other paths. This comes after the last scrape, so it cannot
    // alter the counts checked above.
    EXPECT_EQ(scraper.get("/other").status, 404);
}

}
}
