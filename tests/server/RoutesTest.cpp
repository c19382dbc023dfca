// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "BackendTest.h"
#include "TestClient.h"
#include "TestServer.h"

#include <gtest/gtest.h>

#include <regex>

namespace lumora::server::testing {
namespace {

// Starts a real server for each parameterized test and talks to it over HTTP, comparing the
// answers byte for byte with expected values written out here by hand. Within a test the requests
// share one server and its store, so a later expectation can depend on an earlier change. The
// catalog texts are fixed strings and not read back from the store, so a change in key order,
// escaping or spacing shows up as a failure. The last test sends no requests: one server holds a
// port while a second one tries to listen on it.
class ServerRoutes : public BackendTest { };

std::string const k_tablet_catalog
    = R"([{"ID":1,"KucukUrl":"/WallpaperPhotos/LumoraPhotos/TabletSmall/LumoraWideSmall%20(1).jpg",)"
      R"("OrjinalUrl":"/WallpaperPhotos/LumoraPhotos/TabletOrginal/LumoraWide%20(1).jpg","BegeniSayisi":3,)"
      R"("KeyA":"Sea","KeyB":"Dune","KeyC":"Gold"},)"
      R"({"ID":2,"KucukUrl":"/WallpaperPhotos/LumoraPhotos/TabletSmall/LumoraWideSmall%20(2).jpg",)"
      R"("OrjinalUrl":"/WallpaperPhotos/LumoraPhotos/TabletOrginal/LumoraWide%20(2).jpg","BegeniSayisi":9,)"
      R"("KeyA":"Night","KeyB":"Sky","KeyC":"Blue"}])";

// The parentheses around the number are split between raw literals: one ends in "(" and the next
// begins with ")", so id 7 gives "LumoraFullSmall%20(7).jpg". The keywords are pasted in without
// escaping, so a caller has to pass text that is already valid inside a JSON string.
std::string phone_entry(int id, int likes, std::string const& a, std::string const& b, std::string const& c)
{
    std::string const n = std::to_string(id);
    return R"({"ID":)" + n + R"(,"KucukUrl":"/WallpaperPhotos/LumoraPhotos/PhoneSmall/LumoraFullSmall%20()" + n
        + R"().jpg","OrjinalUrl":"/WallpaperPhotos/LumoraPhotos/PhoneOrginal/LumoraFull%20()" + n
        + R"().jpg","BegeniSayisi":)" + std::to_string(likes) + R"(,"KeyA":")" + a + R"(","KeyB":")" + b
        + R"(","KeyC":")" + c + R"("})";
}

std::string const k_phone_catalog = "[" + phone_entry(1, 128, "Sea", "Night", "Blue") + ","
    + phone_entry(2, 5, "Forest", "Green", "Calm") + "," + phone_entry(3, 128, "Sky", "Sea", "Caf\\u00E9") + ","
    + phone_entry(7, 0, "Moon", "Night", "Deep") + "]";

// One request and its complete expected answer. For a GET the form is not sent and only appears in
// the trace; an empty content type is what the 204 row expects.
struct RouteCase {
    char const* method;
    std::string path;
    std::string form; // POST body
    long status;
    std::string body;
    std::string content_type;
};

TEST_P(ServerRoutes, EveryRouteAnswersWithItsExactBytes)
{
    TestServer server;
    TestClient client(server.port());
    // Sent with each POST in the table, so the keyword rows are authorized. The likes do not
    // depend on it: the access log test posts one without this header.
    std::string const bearer = std::string("Authorization: Bearer ") + TestServer::token;
    std::string const jpeg = "image/jpeg";
    std::string const text = "text/plain; charset=utf-8";
    // In order: reads first, then the changes, each seen by the reads after it.
    RouteCase const cases[] = {
        { "GET", "/probe", "", 204, "", "" },
        { "GET", "/OtherGames.txt", "", 200, "https://apps.lumora.example/", text },
        { "GET", "/WallpaperPhotos/LumoraPhotos/Phone.json", "", 200, k_phone_catalog, "application/json" },
        { "GET", "/WallpaperPhotos/LumoraPhotos/Tablet.json", "", 200, k_tablet_catalog, "application/json" },
        { "GET", "/WallpaperPhotos/LumoraPhotos/PhoneSmall/LumoraFullSmall%20(1).jpg", "", 200, "\xFF\xD8phone-small-1",
          jpeg },
        { "GET", "/WallpaperPhotos/LumoraPhotos/PhoneOrginal/LumoraFull%20(1).jpg", "", 200, "\xFF\xD8phone-full-1",
          jpeg },
        { "GET", "/WallpaperPhotos/LumoraPhotos/TabletSmall/LumoraWideSmall%20(1).jpg", "", 200,
          "\xFF\xD8tablet-small-1", jpeg },
        { "GET", "/WallpaperPhotos/LumoraPhotos/TabletOrginal/LumoraWide%20(1).jpg", "", 200, "\xFF\xD8tablet-full-1",
          jpeg },
        { "GET", "/wallpaperPhotos/LumoraPhotos/Symbols/Sea.jpg", "", 200, "\xFF\xD8symbol-sea", jpeg },
        { "GET", "/wallpaperPhotos/LumoraPhotos/Symbols/All%20Photos.jpg", "", 200, "\xFF\xD8symbol-all", jpeg },
        { "GET", "/wallpaperPhotos/LumoraPhotos/Symbols/Link.jpg", "", 200, "\xFF\xD8symbol-sea", jpeg },
        { "GET", "/wallpaperPhotos/LumoraPhotos/Symbols/Nothing.jpg", "", 404, "Not Found\n", text },
        { "GET", "/WallpaperPhotos/OtherPhotos/Phone.json", "", 404, "Not Found\n", text },
        { "POST", "/Sorgular/ResimDetayliinceleme.php", "ID=1&taploadi=Lumorafull", 200, "128;Sea;Night;Blue", text },
        { "POST", "/Sorgular/ResimDetayliinceleme.php", "ID=1&taploadi=Lumorawide", 200, "3;Sea;Dune;Gold", text },
        { "POST", "/Sorgular/ResimDetayliinceleme.php", "ID=99&taploadi=Lumorafull", 200, "", text },
        { "POST", "/Sorgular/PopuplerTumResimler.php", "toplamResim=4&taploadi=Lumorafull", 200, "3;1;2;7;", text },
        { "POST", "/Sorgular/BegenArt.php", "ID=2&taploadi=Lumorafull", 200, "6;", text },
        { "POST", "/Sorgular/BegenAzal.php", "ID=1&taploadi=Lumorawide", 200, "2;", text },
        { "POST", "/Sorgular/BegenAzal.php", "ID=7&taploadi=Lumorafull", 200, "0;", text },
        { "POST", "/Sorgular/BegenArt.php", "ID=99&taploadi=Lumorafull", 200, "", text },
        { "POST", "/Sorgular/KeyB.php", "ID=2&Keya=Pine+Trees&taploadi=Lumorafull", 200, "OK;", text },
        { "POST", "/Sorgular/KeyC.php", "ID=99&Keya=Pine&taploadi=Lumorafull", 200, "", text },
        { "POST", "/Sorgular/ResimDetayliinceleme.php", "ID=2&taploadi=Lumorafull", 200, "6;Forest;Pine Trees;Calm",
          text },
        { "POST", "/Sorgular/Nothing.php", "ID=2&taploadi=Lumorafull", 404, "Not Found\n", text },
        { "GET", "/Sorgular/BegenArt.php", "", 405, "Method Not Allowed\n", text },
        { "POST", "/OtherGames.txt", "x=1", 405, "Method Not Allowed\n", text },
    };
    // Rows must stay in order. Picture 2 starts with 5 likes, BegenArt.php answers "6;", KeyB.php
    // stores "Pine Trees" with the plus sign decoded to a space, and the later details row
    // therefore expects "6;Forest;Pine Trees;Calm". Taking a like from picture 7 at zero has to
    // stay at zero, and the unknown ID 99 gets a 200 with an empty body.
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.path + " " + c.form);
        bool const post = std::string(c.method) == "POST";
        auto const answer = post ? client.post(c.path, c.form, { bearer }) : client.get(c.path);
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.body, c.body);
        EXPECT_EQ(answer.header("content-type"), c.content_type);
        if (c.status == 200) {
            EXPECT_EQ(answer.header("content-length"), std::to_string(c.body.size()));
        }
    }
}

TEST_P(ServerRoutes, FilesAndCatalogsCarryValidatorsAndAnswerConditionalRequestsWith304)
{
    TestServer server;
    TestClient client(server.port());
    for (std::string const path : { "/OtherGames.txt", "/WallpaperPhotos/LumoraPhotos/Phone.json" }) {
        SCOPED_TRACE(path);
        auto const first = client.get(path);
        ASSERT_EQ(first.status, 200);
        std::string const etag = first.header("etag");
        ASSERT_FALSE(etag.empty());
        // Checks the shape of an HTTP date only, not its value, since the file times differ from
        // run to run.
        EXPECT_TRUE(std::regex_match(first.header("last-modified"),
                                     std::regex(R"([A-Z][a-z]{2}, \d\d [A-Z][a-z]{2} \d{4} \d\d:\d\d:\d\d GMT)")));

        // If-None-Match compares weakly, so the tag with a "W/" prefix still matches, as does a
        // list that contains it and the "*" wildcard. The unrelated tag is the counterexample: it
        // must bring the full body again.
        struct Condition {
            std::string if_none_match;
            long status;
        };
        Condition const conditions[] = {
            { etag, 304 }, { "W/" + etag, 304 }, { "\"other\", " + etag, 304 }, { "*", 304 }, { "\"other\"", 200 },
        };
        for (auto const& condition : conditions) {
            SCOPED_TRACE(condition.if_none_match);
            auto const again = client.get(path, { "If-None-Match: " + condition.if_none_match });
            EXPECT_EQ(again.status, condition.status);
            if (condition.status == 304) {
                EXPECT_EQ(again.body, "");
                EXPECT_EQ(again.header("etag"), etag);
            } else {
                EXPECT_EQ(again.body, first.body);
            }
        }
        // HEAD has to announce the length and tag of the GET answer while sending no body, so the
        // length is compared with the body fetched first.
        auto const head = client.head(path);
        EXPECT_EQ(head.status, 200);
        EXPECT_EQ(head.body, "");
        EXPECT_EQ(head.header("content-length"), std::to_string(first.body.size()));
        EXPECT_EQ(head.header("etag"), etag);
    }
}

TEST_P(ServerRoutes, TheAccessLogHasOneLinePerRequestWithTheTargetAsReceived)
{
    TestServer server;
    TestClient client(server.port());
    client.get("/WallpaperPhotos/LumoraPhotos/PhoneSmall/LumoraFullSmall%20(1).jpg?x=%41");
    client.post("/Sorgular/BegenArt.php", "ID=1&taploadi=Lumorafull");
    client.head("/probe");
    client.get("/missing%2Fslash");
    // The server is stopped before its log is read, so the lines are taken once no more requests
    // are being served.
    server.stop();
    auto const lines = server.log_lines();
    ASSERT_EQ(lines.size(), 4u);
    // Captures method, target, status and body size in bytes. The fifth number is only required to
    // be digits, because no fixed value is expected for it.
    std::regex const format(R"(127\.0\.0\.1 (\S+) (\S+) (\d{3}) (\d+) (\d+))");
    // Targets are logged undecoded, with the query string: "%41" and "%2F" stay as sent. The sizes
    // follow from the bodies: two marker bytes plus the 13 characters of "phone-small-1" make 15,
    // and the like takes 128 to "129;", which is 4 bytes.
    std::string const expected[][4] = {
        { "GET", "/WallpaperPhotos/LumoraPhotos/PhoneSmall/LumoraFullSmall%20(1).jpg?x=%41", "200",
          std::to_string(std::string("\xFF\xD8phone-small-1").size()) },
        { "POST", "/Sorgular/BegenArt.php", "200", "4" },
        { "HEAD", "/probe", "204", "0" },
        { "GET", "/missing%2Fslash", "400", "12" },
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::smatch parts;
        ASSERT_TRUE(std::regex_match(lines[i], parts, format)) << lines[i];
        EXPECT_EQ(parts[1], expected[i][0]);
        EXPECT_EQ(parts[2], expected[i][1]);
        EXPECT_EQ(parts[3], expected[i][2]);
        EXPECT_EQ(parts[4], expected[i][3]);
    }
}

// A TEST_P body runs only for the parameters its suite is instantiated with, so the suite needs
// this line after its tests.
LUMORA_ON_EVERY_BACKEND(ServerRoutes);

// A server that cannot start says why in the system's words, not only that it failed.
TEST(ServerStart, APortInUseIsReportedWithItsCause)
{
    // Has to outlive the second attempt: it keeps the port taken, and the router below is built on
    // its store and root folder.
    TestServer first;
    ServerOptions options;
    options.address = "127.0.0.1";
    options.port = first.port();
    auto files = StaticFiles::open(first.root());
    ASSERT_TRUE(files);
    // The router gets a working store and opened files, so the occupied port is the one thing left
    // that can make the start fail.
    Router router(first.store(), std::move(*files), MaintainerToken());
    auto second = Server::create(options, router);
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error(), ServerError::CannotListen);
    // The error carries the system's code beside its own kind. Comparing with std::errc checks the
    // code portably, and the message test then makes sure that its text is readable too.
    EXPECT_EQ(second.error().cause, std::errc::address_in_use);
    EXPECT_NE(second.error().cause.message().find("in use"), std::string::npos) << second.error().cause.message();
}

}
}
