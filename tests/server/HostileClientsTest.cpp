// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "TestClient.h"
#include "TestServer.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace lumora::server::testing {
namespace {

// Puts a running server under malformed framing, idle connections, a locked store, a blocked log
// and requests for private files, and checks both the refusal and that others are still served.
// Raw connections carry requests that an ordinary client would not form, while TestClient sends
// the normal ones that show the server's state afterwards. The like count of picture 2 is the
// witness in several tests: it starts at 5, and this body adds one each time it is accepted as a
// like. Each test starts a TestServer of its own, so counts and files do not carry over.
std::string const k_like_body = "ID=2&taploadi=Lumorafull";

std::string chunked_like(std::string const& framing_headers, std::string const& chunks)
{
    // The framing headers must each bring their own line end, as the empty line that closes the
    // head is added here. The body goes out just as given, so a case can let it disagree with its
    // headers.
    return "POST /Sorgular/BegenArt.php HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"
           "Content-Type: application/x-www-form-urlencoded\r\n"
        + framing_headers + "\r\n" + chunks;
}

std::string hex(std::size_t n)
{
    char text[32];
    // Chunk sizes are written in hexadecimal without a prefix: the 24 bytes of the like body give
    // "18". The buffer has ample room for the 16 digits of a 64-bit size.
    std::snprintf(text, sizeof text, "%zx", n);
    return text;
}

std::string one_chunk(std::string const& extension = "", std::string const& trailer = "")
{
    // The extension must bring its own semicolon and the trailer its own line ends. With neither,
    // the result is "18", the body, the closing chunk "0" and an empty line.
    return hex(k_like_body.size()) + extension + "\r\n" + k_like_body + "\r\n0\r\n" + trailer + "\r\n";
}

std::string likes_of_picture_two(TestClient& client)
{
    // The reply is the count and the three keywords, such as "5;Forest;Green;Calm". Asking for it
    // adds no like, so it can be repeated after each case.
    return client.post("/Sorgular/ResimDetayliinceleme.php", "ID=2&taploadi=Lumorafull").body;
}

TEST(ServerHostileClients, FramingTricksAreAnsweredAndTheServerGoesOnServing)
{
    TestServer server;
    TestClient client(server.port());
    // A second request hidden in a body: run as a request, it would count a like.
    std::string const smuggled = "POST /Sorgular/BegenArt.php HTTP/1.1\r\nHost: x\r\nContent-Length: "
        + std::to_string(k_like_body.size()) + "\r\n\r\n" + k_like_body;
    struct Case {
        std::string name;
        std::string request;
        int status;
        // How far the request may move picture 2's count. It catches a hidden request that was run
        // even though the visible answer was the expected refusal.
        int likes_added;
    };
    // The cases differ in what is wrong. "gzip, chunked" has a clear end but a coding that is not
    // served, hence 501, while codings that do not end in a single "chunked" leave the body's end
    // in doubt and get 400. The long trailer line is 7 + 65534 + 2 = 65543 bytes, and the endless
    // extension sends 300 KiB with no line end at all.
    Case const cases[] = {
        { "chunked with a trailer", chunked_like("Transfer-Encoding: chunked\r\n", one_chunk("", "X-Check: 1\r\n")),
          200, 1 },
        { "chunked with an extension", chunked_like("Transfer-Encoding: chunked\r\n", one_chunk(";name=value")), 200,
          1 },
        { "a trailer beyond the limit",
          chunked_like("Transfer-Encoding: chunked\r\n", one_chunk("", "X-Pad: " + std::string(65534, 'a') + "\r\n")),
          413, 0 },
        { "an extension line without end",
          chunked_like("Transfer-Encoding: chunked\r\n", "5;" + std::string(std::size_t { 300 } * 1024, 'e')), 413, 0 },
        { "identity", chunked_like("Transfer-Encoding: identity\r\n", smuggled), 400, 0 },
        { "gzip", chunked_like("Transfer-Encoding: gzip\r\n", smuggled), 400, 0 },
        { "xchunked", chunked_like("Transfer-Encoding: xchunked\r\n", smuggled), 400, 0 },
        { "chunked, identity", chunked_like("Transfer-Encoding: chunked, identity\r\n", smuggled), 400, 0 },
        { "chunked twice", chunked_like("Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n", one_chunk()),
          400, 0 },
        { "gzip, chunked", chunked_like("Transfer-Encoding: gzip, chunked\r\n", one_chunk()), 501, 0 },
        { "with a Content-Length too", chunked_like("Transfer-Encoding: chunked\r\nContent-Length: 3\r\n", one_chunk()),
          400, 0 },
        { "HTTP/1.1 without Host", "GET /probe HTTP/1.1\r\nConnection: close\r\n\r\n", 400, 0 },
        { "HTTP/1.1 with two Hosts", "GET /probe HTTP/1.1\r\nHost: a\r\nHost: b\r\nConnection: close\r\n\r\n", 400, 0 },
        { "HTTP/1.0 without Host", "GET /probe HTTP/1.0\r\n\r\n", 204, 0 },
    };
    // A running total, since all cases share one server: the two accepted chunked likes take it
    // from 5 to 7, and it must stay there through the refusals that follow.
    int likes = 5;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(raw_status(raw_exchange(server.port(), c.request)), c.status);
        // This goes through the normal client, apart from the raw connection, so it shows that the
        // case did not harm service to others.
        EXPECT_EQ(client.get("/probe").status, 204);
        likes += c.likes_added;
        EXPECT_EQ(likes_of_picture_two(client), std::to_string(likes) + ";Forest;Green;Calm");
    }
}

TEST(ServerHostileClients, AKeywordChangeWithoutTheTokenIsRefusedBeforeItsBodyIsInvited)
{
    TestServer server;
    RawConnection connection(server.port());
    // The head promises 30 bytes that are not sent, so a server that waited for the body before
    // checking the token could not give this answer.
    connection.send(
        "POST /Sorgular/KeyA.php HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\nContent-Length: 30\r\n\r\n");
    // A failed read becomes an empty reply, which then fails the status check below instead of
    // ending the test on a missing value.
    std::string const reply = connection.read().value_or("");
    EXPECT_EQ(raw_status(reply), 403) << reply;
    EXPECT_EQ(reply.find("100 Continue"), std::string::npos);
}

TEST(ServerHostileClients, SixHundredIdleConnectionsLeaveRoomForANormalRequest)
{
    TestServer server; // at most 512 connections
    // Holding the connections here keeps all of them open to the end of the test. Were they closed
    // along the way, the room for the last client would prove nothing.
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 600; ++i) {
        idle.push_back(std::make_unique<RawConnection>(server.port()));
        ASSERT_TRUE(idle.back()->connected());
    }
    // Half of them have served a request and wait on their keep-alive.
    for (int i = 300; i < 600; ++i) {
        idle[static_cast<std::size_t>(i)]->send("GET /probe HTTP/1.1\r\nHost: x\r\n\r\n");
    }
    // From another address: this one holds all it may (see the slowloris table).
    TestClient client(server.port(), "127.0.0.2");
    EXPECT_EQ(client.get("/probe").status, 204);
    EXPECT_EQ(client.get("/OtherGames.txt").status, 200);
}

// Another program holds the store's write lock: what needs no store goes on being answered.
TEST(ServerHostileClients, AHeldWriteLockStallsOnlyWhatNeedsTheStore)
{
    TestServer server;
    TestClient client(server.port());
    ASSERT_EQ(client.get("/WallpaperPhotos/LumoraPhotos/Phone.json").status, 200);

    std::vector<std::string> const bearer { std::string("Authorization: Bearer ") + TestServer::token };
    // Changing a tablet keyword now, while writing is still possible, leaves the tablet catalog
    // out of step with the store for the read further down.
    ASSERT_EQ(client.post("/Sorgular/KeyA.php", "ID=2&taploadi=Lumorawide&Keya=Night", bearer).body, "OK;");

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((server.folder() / "store.sqlite").c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock at once, where a plain BEGIN would wait for the
    // first write. Other connections can still read while it is held.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    // A like that cannot be stored in time is refused with a hint to come back.
    server.sqlite().set_busy_timeout(std::chrono::milliseconds(100));
    auto const refused = client.post("/Sorgular/BegenArt.php", k_like_body);
    EXPECT_EQ(refused.status, 503);
    EXPECT_EQ(refused.header("retry-after"), "1");

    // Likes that wait for the lock as long as it is held take every store thread there is.
    server.sqlite().set_busy_timeout(std::chrono::minutes(2));
    // Each liker runs on its own thread with its own client, because its post does not return
    // until the lock is released.
    std::vector<std::thread> likers;
    likers.reserve(8);
    std::atomic<int> liked { 0 };
    for (int i = 0; i < 8; ++i) {
        likers.emplace_back([&] {
            TestClient liker(server.port());
            // The comparison adds 1 for a stored like and 0 otherwise. The counter is atomic as
            // eight threads add to it.
            liked += liker.post("/Sorgular/BegenArt.php", k_like_body).status == 200;
        });
    }
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(
            raw_status(raw_exchange(server.port(), "GET /probe HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")),
            204);
        EXPECT_EQ(client.get("/wallpaperPhotos/LumoraPhotos/Symbols/Sea.jpg").status, 200);
    }
    // Reads need no write lock: a catalog that must be compared with the store (a keyword
    // changed before the lock was taken) and a picture's details are answered too.
    EXPECT_EQ(client.get("/WallpaperPhotos/LumoraPhotos/Tablet.json").status, 200);
    EXPECT_EQ(client.post("/Sorgular/ResimDetayliinceleme.php", "ID=1&taploadi=Lumorawide").body, "3;Sea;Dune;Gold");
    // The lock must go before the joins: the likers wait for it, so joining first would hold the
    // test until their two minutes ran out.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    for (auto& liker : likers) {
        liker.join();
    }
    EXPECT_EQ(liked.load(), 8);
    // 5 likes at the start and 8 from the waiting clients make 13. The like refused with 503 must
    // not have been stored later.
    EXPECT_EQ(likes_of_picture_two(client), "13;Forest;Green;Calm");
}

TEST(ServerHostileClients, AStoppedLogReaderHoldsUpNoRequestAndNoStop)
{
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    ServerOptions options;
    options.access_log_fd = pipe_ends[1]; // nobody reads the other end
    options.access_log_queue = 100;
    ::testing::internal::CaptureStderr();
    {
        TestServer server(options);
        TestClient client(server.port());
        // The long query makes each log line heavy: a thousand targets of over 2000 characters
        // come to about 2 MB.
        std::string const long_target = "/probe?" + std::string(2000, 'q');
        // Far more than the pipe and the log's queue hold.
        for (int i = 0; i < 1000; ++i) {
            ASSERT_EQ(client.get(long_target).status, 204) << i;
        }
        // Stopping while the pipe is still full and unread is the second half of the test: the
        // stop must return although the log cannot be written out.
        server.stop();
    }
    // Taken after the block has ended, so that whatever the server reports up to its destruction
    // is included.
    std::string const errors = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find(" log lines dropped"), std::string::npos) << errors;
    ::close(pipe_ends[0]);
    ::close(pipe_ends[1]);
}

TEST(ServerHostileClients, OnlyTheServedFoldersAreServedAndLinksActTheSameEitherWay)
{
    TestServer server;
    server.folder();
    std::filesystem::create_directories(server.root() / "WallpaperPhotos/LumoraPhotos/PhoneSmall");
    // The files planted here all hold the same word, so one search of an answer's body shows
    // whether any of them leaked. They cover hidden names and plain files in the root, and hidden
    // names inside served folders.
    for (auto const* name : { ".token", "store.sqlite", "WallpaperPhotos/.hidden.jpg",
                              "WallpaperPhotos/LumoraPhotos/PhoneSmall/.x.jpg", "notes.txt" }) {
        std::FILE* file = std::fopen((server.root() / name).c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fputs("SECRET", file);
        std::fclose(file);
    }
    // Links with absolute targets, one inside the root and one out of it: each is judged by where
    // it leads, as a relative one is.
    auto const symbols = server.root() / "wallpaperPhotos/LumoraPhotos/Symbols";
    std::filesystem::create_symlink(std::filesystem::absolute(symbols / "Sea.jpg"), symbols / "Absolute.jpg");
    std::filesystem::create_symlink(std::filesystem::absolute(server.folder() / "secret.txt"),
                                    symbols / "AbsoluteOut.jpg");
    struct Case {
        std::string path;
        int status;
    };
    // A link that leads out of the root is refused with 403, while hidden or unserved names get
    // 404 as if they did not exist. The picture with a space and brackets in its name shows that
    // escaped paths still reach ordinary files.
    Case const cases[] = {
        { "/wallpaperPhotos/LumoraPhotos/Symbols/Absolute.jpg", 200 },
        { "/wallpaperPhotos/LumoraPhotos/Symbols/AbsoluteOut.jpg", 403 },
        { "/.token", 404 },
        { "/store.sqlite", 404 },
        { "/notes.txt", 404 },
        { "/WallpaperPhotos/.hidden.jpg", 404 },
        { "/WallpaperPhotos/LumoraPhotos/PhoneSmall/.x.jpg", 404 },
        { "/WallpaperPhotos/LumoraPhotos/PhoneSmall/LumoraFullSmall%20(1).jpg", 200 },
        { "/wallpaperPhotos/LumoraPhotos/Symbols/Link.jpg", 200 },
        { "/wallpaperPhotos/LumoraPhotos/Symbols/Out.jpg", 403 },
        { "/OtherGames.txt", 200 },
    };
    // The whole table runs twice against the same server, once with the openat2 call allowed and
    // once without it, and both ways of opening a file must give the same statuses.
    for (bool openat2 : { true, false }) {
        StaticFiles::allow_openat2(openat2);
        TestClient client(server.port());
        for (auto const& c : cases) {
            SCOPED_TRACE(c.path + (openat2 ? " with openat2" : " without openat2"));
            auto const answer = client.get(c.path);
            EXPECT_EQ(answer.status, c.status);
            EXPECT_EQ(answer.body.find("SECRET"), std::string::npos);
        }
    }
    // The switch is static and outlives this test's server, so it is put back for tests that run
    // later in the same process.
    StaticFiles::allow_openat2(true);
}

TEST(ServerHostileClients, AKeywordHoldsAtMostSixtyFourCharacters)
{
    TestServer server;
    TestClient client(server.port());
    std::vector<std::string> const bearer { std::string("Authorization: Bearer ") + TestServer::token };
    std::string const sixty_four_u = [] {
        std::string text;
        for (int i = 0; i < 64; ++i) {
            // These two bytes are one character, ü, in UTF-8, so 64 rounds give 128 bytes.
            text += "\xC3\xBC";
        }
        return text;
    }();
    struct Case {
        std::string keyword;
        int status;
    };
    // The pairs at 64 and 65 sit on both sides of the limit. The 128-byte keyword tells characters
    // from bytes: a limit counted in bytes would refuse it, and one more letter makes 65
    // characters and a 400.
    Case const cases[] = {
        { "", 200 }, // clears the keyword
        { "A", 200 },
        { std::string(64, 'k'), 200 },
        { std::string(65, 'k'), 400 },
        { sixty_four_u, 200 }, // 128 bytes, 64 characters
        { sixty_four_u + "x", 400 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.keyword);
        EXPECT_EQ(
            client.post("/Sorgular/KeyA.php", "ID=2&taploadi=Lumorafull&Keya=" + form_escape(c.keyword), bearer).status,
            c.status);
    }
}

}
}
