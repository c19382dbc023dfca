// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "BackendTest.h"
#include "TestClient.h"
#include "TestServer.h"

#include "server/http/CatalogFile.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <limits>
#include <thread>
#include <vector>

namespace lumora::server::testing {
namespace {

// Checks that likes sent through HTTP or straight to the store are counted exactly, stay in range
// and show up in the served catalogs. The tests are parameterised, and the macro at the end of the
// file sets them up for the store backends. A like travels from a post to the store and from there
// into the catalog JSON and its tag, so the tests compare these places with one another. Where
// many threads post, they are joined before any total is read.
class ServerLikes : public BackendTest { };

TEST_P(ServerLikes, SixtyFourClientsSendingAHundredLikesEachLoseNone)
{
    ServerOptions options;
    // Far fewer threads than the 64 clients, so requests from many connections have to share them.
    options.threads = 4;
    TestServer server(options);
    std::atomic<int> failures { 0 };
    std::vector<std::thread> clients;
    clients.reserve(64);
    for (int c = 0; c < 64; ++c) {
        clients.emplace_back([&] {
            // One client for each thread, so the posts run side by side on connections of their
            // own.
            TestClient client(server.port());
            for (int i = 0; i < 100; ++i) {
                // Failures are only counted here and judged after the joins, as a fatal assertion
                // inside a thread would leave just this lambda and not the test.
                if (client.post("/Sorgular/BegenArt.php", "ID=2&taploadi=Lumorafull").status != 200) {
                    ++failures;
                }
            }
        });
    }
    for (auto& client : clients) {
        client.join();
    }
    EXPECT_EQ(failures.load(), 0);
    TestClient client(server.port());
    // 64 clients with 100 likes each make 6400, on top of the 5 that picture 2 starts with.
    EXPECT_EQ(client.post("/Sorgular/ResimDetayliinceleme.php", "ID=2&taploadi=Lumorafull").body,
              "6405;Forest;Green;Calm");
}

TEST_P(ServerLikes, ACountStaysWithinZeroAndTheInt32Range)
{
    TestServer server;
    auto& store = server.store();
    // Picture 50 is added already at the largest count, 2147483647, so that a single like reaches
    // the upper edge.
    ASSERT_TRUE(
        store.add_pictures(server.phone(), { { 50, std::numeric_limits<std::int32_t>::max(), { "A", "B", "C" } } })
            .ok());
    struct Case {
        std::int32_t id;
        int delta;
        // The count expected after the change, or nothing when the picture does not exist.
        std::optional<std::int32_t> after;
    };
    // The order matters, as each change builds on the one before. Picture 7 goes 0, 0, 1, 0, and
    // picture 50 stays at 2147483647 and then drops to 2147483646.
    Case const cases[] = {
        { 7, -1, 0 }, // already 0
        { 7, +1, 1 },
        { 7, -1, 0 },
        { 50, +1, std::numeric_limits<std::int32_t>::max() },
        { 50, -1, std::numeric_limits<std::int32_t>::max() - 1 },
        { 99, +1, std::nullopt }, // no such picture
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + std::to_string(c.delta));
        auto const likes = store.change_likes(server.phone(), c.id, c.delta);
        // An unknown picture is not a store error: the call succeeds and holds an empty value,
        // which the next line compares with the expected one.
        ASSERT_TRUE(likes.ok());
        EXPECT_EQ(*likes, c.after);
    }
    // Asked after the like for picture 99, so it also shows that the like did not create the
    // picture.
    auto const unknown = store.picture(server.phone(), 99);
    ASSERT_TRUE(unknown.ok());
    EXPECT_FALSE(unknown->has_value());
}

TEST_P(ServerLikes, TheCatalogShowsLikesAndKeywordChangesWithANewTag)
{
    TestServer server;
    TestClient client(server.port());
    std::string const catalog = "/WallpaperPhotos/LumoraPhotos/Phone.json";
    auto const before = client.get(catalog);
    ASSERT_EQ(before.status, 200);
    auto const tablet_before = client.get("/WallpaperPhotos/LumoraPhotos/Tablet.json").header("etag");

    ASSERT_EQ(client.post("/Sorgular/BegenArt.php", "ID=7&taploadi=Lumorafull").body, "1;");
    // Sending the old tag would earn a 304 if the catalog still counted as unchanged, so the 200
    // shows that the like was noticed.
    auto const liked = client.get(catalog, { "If-None-Match: " + before.header("etag") });
    EXPECT_EQ(liked.status, 200);
    EXPECT_NE(liked.header("etag"), before.header("etag"));
    EXPECT_NE(liked.body.find(R"({"ID":7,)"), std::string::npos);
    EXPECT_NE(liked.body.find(R"("BegeniSayisi":1,"KeyA":"Moon","KeyB":"Night","KeyC":"Deep"})"), std::string::npos);

    std::string const bearer = std::string("Authorization: Bearer ") + TestServer::token;
    ASSERT_EQ(client.post("/Sorgular/KeyC.php", "ID=7&Keya=Stars+%C3%BC&taploadi=Lumorafull", { bearer }).body, "OK;");
    auto const edited = client.get(catalog);
    EXPECT_NE(edited.header("etag"), liked.header("etag"));
    EXPECT_NE(edited.body.find(R"("BegeniSayisi":1,"KeyA":"Moon","KeyB":"Night","KeyC":"Stars \u00FC"})"),
              std::string::npos);

    // A like and an unlike leave the same content under a new tag: the tag follows the store.
    client.post("/Sorgular/BegenArt.php", "ID=1&taploadi=Lumorafull");
    client.post("/Sorgular/BegenAzal.php", "ID=1&taploadi=Lumorafull");
    auto const same = client.get(catalog);
    EXPECT_EQ(same.body, edited.body);
    EXPECT_NE(same.header("etag"), edited.header("etag"));
    // Nothing of the tablet set changed, so its catalog keeps its tag.
    EXPECT_EQ(client.get("/WallpaperPhotos/LumoraPhotos/Tablet.json").header("etag"), tablet_before);
}

// Likes from many clients at once are patched into the cached catalog record by record; what is
// served must be exactly the catalog written afresh from the store, for both sets.
TEST_P(ServerLikes, ACatalogPatchedByConcurrentLikesIsTheCatalogWrittenAfresh)
{
    TestServer server;
    {
        TestClient client(server.port());
        // Both catalogs are fetched once before the likes start, so there is a cached copy for the
        // likes to patch.
        ASSERT_EQ(client.get("/WallpaperPhotos/LumoraPhotos/Phone.json").status, 200);
        ASSERT_EQ(client.get("/WallpaperPhotos/LumoraPhotos/Tablet.json").status, 200);
    }
    std::vector<std::thread> clients;
    clients.reserve(16);
    for (int c = 0; c < 16; ++c) {
        clients.emplace_back([&, c] {
            TestClient client(server.port());
            for (int i = 0; i < 40; ++i) {
                // The mix is fixed by c and i, so each run sends the same requests and only their
                // timing differs. For c = 0 and i = 3 it is picture 7 of the wide table, and an
                // unlike. Picture 99 does not exist and must leave the catalog alone.
                int const id = std::array { 1, 2, 3, 7, 99 }[static_cast<std::size_t>((c + i) % 5)];
                std::string const table = (c + i) % 3 == 0 ? "Lumorawide" : "Lumorafull";
                client.post(i % 4 == 3 ? "/Sorgular/BegenAzal.php" : "/Sorgular/BegenArt.php",
                            "ID=" + std::to_string(id) + "&taploadi=" + table);
                // Each client reads the catalog at i = 0, 10, 20 and 30, so reads fall between the
                // likes of the others.
                if (i % 10 == 0) {
                    client.get("/WallpaperPhotos/LumoraPhotos/Phone.json");
                }
            }
        });
    }
    for (auto& client : clients) {
        client.join();
    }
    TestClient client(server.port());
    for (auto const* set : { &server.phone(), &server.tablet() }) {
        // The likers have all been joined, so the store no longer changes between this snapshot
        // and the request below, and the two texts can be compared byte for byte.
        auto const snapshot = server.store().snapshot(*set);
        ASSERT_TRUE(snapshot.ok());
        std::string const path = set == &server.phone() ? "/WallpaperPhotos/LumoraPhotos/Phone.json"
                                                        : "/WallpaperPhotos/LumoraPhotos/Tablet.json";
        EXPECT_EQ(client.get(path).body, write_catalog(*set, snapshot->pictures)) << path;
    }
}

LUMORA_ON_EVERY_BACKEND(ServerLikes);

}
}
