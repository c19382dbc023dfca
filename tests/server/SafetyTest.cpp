// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "BackendTest.h"
#include "TestClient.h"
#include "TestServer.h"

#include "server/http/MaintainerToken.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <thread>

namespace lumora::server::testing {
namespace {

// Sends the server requests it has to refuse and checks two things: the status of the refusal, and
// that nothing stored or private changed or leaked. Well-formed requests go through TestClient,
// while broken ones and those that depend on timing are written to a socket as raw text, because a
// proper client would correct or reject them. Several tests take a snapshot of the visible state
// first and compare it at the end. The later tests cover connection handling: stopping, idle
// timeouts and the connection cap, where the order of reads and writes on the open sockets is what
// makes the outcome certain.
class ServerSafety : public BackendTest { };

// The target goes into the request line exactly as given, so dot segments and broken escapes reach
// the server unchanged. "Connection: close" asks the server to end the connection after its reply.
std::string get_request(std::string const& target)
{
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
}

// Content-Length is computed from the body, so a body with any bytes in it is framed correctly.
// Header lines passed in "extra" must each end in \r\n, since the next header follows directly.
std::string post_request(std::string const& target, std::string const& body, std::string const& extra = "")
{
    return "POST " + target
        + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
          "Content-Type: application/x-www-form-urlencoded\r\n"
        + extra + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// What a client can see of the collection: both catalogs and every picture's details.
std::string visible_state(TestClient& client)
{
    // Joined in a fixed order with "|", so two snapshots can be compared as plain strings. The
    // details requests are POSTs but only read, so taking a snapshot does not alter what it
    // measures.
    std::string state = client.get("/WallpaperPhotos/LumoraPhotos/Phone.json").body + "|"
        + client.get("/WallpaperPhotos/LumoraPhotos/Tablet.json").body;
    for (int id : { 1, 2, 3, 7 }) {
        state += "|"
            + client.post("/Sorgular/ResimDetayliinceleme.php", "ID=" + std::to_string(id) + "&taploadi=Lumorafull")
                  .body;
    }
    return state;
}

TEST_P(ServerSafety, PathsThatTryToLeaveTheRootGet4xxAndNeverAFileOutsideIt)
{
    TestServer server;
    std::string const outside = server.folder().string(); // an absolute path, e.g. /tmp/lumora-test-ab12
    // The targets vary how a path can climb or restart at the root: plain and escaped dots,
    // escaped slashes, backslashes, NUL bytes, absolute paths and the absolute URL form. "%252e"
    // decodes once to "%2e", which must then count as an ordinary name and not be decoded again.
    // With the folder /tmp/lumora-test-ab12, the entry built with substr(1) becomes
    // "/%2Ftmp/lumora-test-ab12/secret.txt". The last two are escapes without valid hex digits.
    std::string const cases[] = {
        "/../secret.txt",
        "/WallpaperPhotos/../../secret.txt",
        "/%2e%2e/secret.txt",
        "/%2E%2E/secret.txt",
        "/.%2e/secret.txt",
        "/..%2fsecret.txt",
        "/%2F..%2Fsecret.txt",
        "/WallpaperPhotos%2F..%2F..%2Fsecret.txt",
        "/%252e%252e/secret.txt",
        "/%252e%252e%252fsecret.txt",
        "/..\\secret.txt",
        "/%5C..%5Csecret.txt",
        "/OtherGames.txt%00.jpg",
        "/%00",
        "//secret.txt",
        "/" + outside + "/secret.txt",
        "/%2F" + outside.substr(1) + "/secret.txt",
        "http://127.0.0.1/../secret.txt",
        "/escape.txt",
        "/%",
        "/%zz",
    };
    for (auto const& target : cases) {
        SCOPED_TRACE(target);
        auto const reply = raw_exchange(server.port(), get_request(target));
        int const status = raw_status(reply);
        // Any 4xx will do, because some targets are malformed and others merely name nothing. The
        // secret is searched for in the whole reply, headers included.
        EXPECT_GE(status, 400);
        EXPECT_LT(status, 500);
        EXPECT_EQ(reply.find(TestServer::secret), std::string::npos);
    }
    // The server is still there and serves what lies inside.
    EXPECT_EQ(raw_status(raw_exchange(server.port(), get_request("/OtherGames.txt"))), 200);
}

TEST_P(ServerSafety, HostileTableNamesAndIdentifiersGet400AndChangeNothing)
{
    TestServer server;
    TestClient client(server.port());
    std::string const before = visible_state(client);
    // Table names have to match exactly, so other case, added spaces and partial names are refused
    // like the SQL fragments. The explicit length 11 keeps the NUL after the 10 letters; without
    // it the string would end there and be the valid name.
    std::string const tables[] = {
        "",
        "lumorafull",
        "LUMORAFULL",
        "Lumorafull ",
        " Lumorafull",
        "Lumora",
        "full",
        std::string("Lumorafull\0", 11),
        "Lumorafull'; DROP TABLE pictures; --",
        "Lumorafull' OR '1'='1",
        "pictures",
        "picture_sets",
        "Otherfull",
    };
    std::string const scripts[]
        = { "BegenArt.php", "BegenAzal.php", "ResimDetayliinceleme.php", "PopuplerTumResimler.php" };
    for (auto const& script : scripts) {
        for (auto const& table : tables) {
            SCOPED_TRACE(script + " taploadi=" + table);
            // One form carries the fields of all four scripts, with a valid ID and count, so the
            // table name is the only reason left for a 400.
            auto const answer = client.post("/Sorgular/" + script, "ID=1&toplamResim=2&taploadi=" + form_escape(table));
            EXPECT_EQ(answer.status, 400);
        }
        SCOPED_TRACE(script + " without taploadi");
        EXPECT_EQ(client.post("/Sorgular/" + script, "ID=1&toplamResim=2").status, 400);
    }
    // An ID must be a plain decimal number that fits a signed 32-bit integer: 2147483648 is one
    // above the largest and -2147483649 one below the smallest. The three bytes EF BC 91 are a
    // full-width digit one in UTF-8, which must not pass as a digit.
    std::string const ids[] = {
        "",
        "abc",
        "1 OR 1=1",
        "1;",
        " 1",
        "1 ",
        "+1",
        "0x1",
        "1e2",
        "1.0",
        "99999999999",
        "2147483648",
        "-2147483649",
        "\xEF\xBC\x91",
        std::string("1\0", 2),
    };
    for (std::string const script : { "BegenArt.php", "BegenAzal.php", "ResimDetayliinceleme.php" }) {
        for (auto const& id : ids) {
            SCOPED_TRACE(script + " ID=" + id);
            EXPECT_EQ(client.post("/Sorgular/" + script, "ID=" + form_escape(id) + "&taploadi=Lumorafull").status, 400);
        }
        SCOPED_TRACE(script + " without ID");
        EXPECT_EQ(client.post("/Sorgular/" + script, "taploadi=Lumorafull").status, 400);
        // Written without form_escape on purpose of the case: "%G1" has to arrive as a broken
        // escape, which escaping would turn into valid text.
        EXPECT_EQ(client.post("/Sorgular/" + script, "ID=%G1&taploadi=Lumorafull").status, 400);
    }
    EXPECT_EQ(client.post("/Sorgular/PopuplerTumResimler.php", "toplamResim=many&taploadi=Lumorafull").status, 400);
    EXPECT_EQ(visible_state(client), before);
}

TEST_P(ServerSafety, PopularListTakesAtMostTheCountAskedFor)
{
    TestServer server;
    TestClient client(server.port());
    // A missing, empty, zero or negative count means no limit, and so does one larger than the
    // set. The 23-digit number must behave like 999 instead of overflowing or being refused. In
    // the wide set picture 2 leads with 9 likes against 3, so a count of 1 gives "2;".
    struct Case {
        std::string form;
        std::string reply;
    };
    // Likes: 1 has 128, 2 has 5, 3 has 128, 7 has 0; ties go to the higher identifier.
    Case const cases[] = {
        { "taploadi=Lumorafull", "3;1;2;7;" },
        { "toplamResim=&taploadi=Lumorafull", "3;1;2;7;" },
        { "toplamResim=0&taploadi=Lumorafull", "3;1;2;7;" },
        { "toplamResim=-3&taploadi=Lumorafull", "3;1;2;7;" },
        { "toplamResim=2&taploadi=Lumorafull", "3;1;" },
        { "toplamResim=1&taploadi=Lumorawide", "2;" },
        { "toplamResim=999&taploadi=Lumorafull", "3;1;2;7;" },
        { "toplamResim=99999999999999999999999&taploadi=Lumorafull", "3;1;2;7;" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.form);
        auto const answer = client.post("/Sorgular/PopuplerTumResimler.php", c.form);
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(answer.body, c.reply);
    }
}

TEST_P(ServerSafety, KeywordChangesNeedTheMaintainerToken)
{
    TestServer server;
    TestClient client(server.port());
    std::string const before = visible_state(client);
    // The form is valid in itself, so a 403 can only come from the header.
    std::string const form = "ID=1&Keya=Hacked&taploadi=Lumorafull";
    // The values are near misses: one character short, one too many, wrong case, another scheme,
    // no scheme, and nothing after the scheme. The first entry sends no header at all.
    std::vector<std::string> const refused[] = {
        {},
        { "Authorization: Bearer wrong" },
        { "Authorization: Bearer maintainer-secre" },
        { "Authorization: Bearer maintainer-secret2" },
        { "Authorization: Bearer MAINTAINER-SECRET" },
        { "Authorization: Basic maintainer-secret" },
        { "Authorization: maintainer-secret" },
        { "Authorization: Bearer " },
    };
    for (std::string const script : { "KeyA.php", "KeyB.php", "KeyC.php" }) {
        for (auto const& headers : refused) {
            SCOPED_TRACE(script + (headers.empty() ? " no header" : " " + headers[0]));
            EXPECT_EQ(client.post("/Sorgular/" + script, form, headers).status, 403);
        }
    }
    // With the token, a keyword that would break the ";" replies or the lines is refused too.
    std::string const bearer = std::string("Authorization: Bearer ") + TestServer::token;
    // A semicolon would shift the fields of a details reply: "Sea;Night" as the first keyword of
    // picture 1 would read "128;Sea;Night;Night;Blue", five fields instead of four. The others are
    // control characters, including U+0085 written as C2 85, and invalid UTF-8: FF never occurs in
    // it, and C0 AF is an overlong slash.
    std::string const keywords[] = { "Sea;Night", ";",       "Sea\nNight", "Sea\r",      "Tab\tbed",
                                     "Bell\x07",  "Del\x7F", "C1\xC2\x85", "Broken\xFF", "Over\xC0\xAF" };
    for (auto const& keyword : keywords) {
        // The escaped form goes into the trace, so a failure does not print raw control bytes.
        SCOPED_TRACE(form_escape(keyword));
        EXPECT_EQ(
            client.post("/Sorgular/KeyA.php", "ID=1&Keya=" + form_escape(keyword) + "&taploadi=Lumorafull", { bearer })
                .status,
            400);
    }
    // With a valid token a missing keyword is a bad request, not an instruction to clear the
    // keyword.
    EXPECT_EQ(client.post("/Sorgular/KeyA.php", "ID=1&taploadi=Lumorafull", { bearer }).status, 400);
    EXPECT_EQ(visible_state(client), before);
}

TEST_P(ServerSafety, TheTokenComesTrimmedAndAnEmptyOneRefusesEverything)
{
    lumora::testing::TempDir dir;
    auto const file = dir.write("token", "  s3cret\n");
    auto const from_file = MaintainerToken::from_file(file);
    ASSERT_TRUE(from_file.ok());
    // The header is optional so that an absent one can be told from an empty one. Its views point
    // at string literals, which outlive the table.
    struct Case {
        MaintainerToken token;
        std::optional<std::string_view> header;
        bool accepted;
    };
    // The scheme matches in any case and white space around the presented value is ignored, but a
    // shortened value fails. A token that is blank after trimming must refuse even an equally
    // empty value, or a blank token file would let everyone in.
    Case const cases[] = {
        { *from_file, "Bearer s3cret", true },          { *from_file, "bearer s3cret", true },
        { *from_file, "Bearer  s3cret ", true },        { *from_file, "Bearer s3cre", false },
        { *from_file, "Bearer s3cret\n", true },        { *from_file, std::nullopt, false },
        { MaintainerToken("   \n"), "Bearer ", false }, { MaintainerToken(""), "Bearer", false },
        { MaintainerToken(), "Bearer x", false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string(c.header.value_or("(none)")));
        EXPECT_EQ(c.token.accepts(c.header), c.accepted);
    }
    // A missing file and a folder both give an error, so a wrong path cannot be mistaken for an
    // empty token.
    EXPECT_FALSE(MaintainerToken::from_file(dir / "missing").ok());
    std::filesystem::create_directory(dir / "folder");
    EXPECT_FALSE(MaintainerToken::from_file(dir / "folder").ok());
}

TEST_P(ServerSafety, OversizedAndMalformedRequestsAreRefusedAndTheServerGoesOn)
{
    TestServer server;
    TestClient client(server.port());
    struct Case {
        std::string request;
        int status;
    };
    // A valid like padded to 71709 bytes (29 of form text and 70 * 1024 of padding), so only its
    // size can cause the refusal, and a server that acted on its beginning would show up in the
    // likes at the end.
    std::string const big_body = "ID=1&taploadi=Lumorafull&pad=" + std::string(std::size_t { 70 } * 1024, 'x');
    // The chunked request declares no total length, so its size shows only as chunks are announced
    // or read; 12000 is hexadecimal, 73728 bytes. The header case sends 20480 bytes in one field
    // and expects 431 instead of 413.
    Case const cases[] = {
        { post_request("/Sorgular/BegenArt.php", big_body), 413 },
        { "POST /Sorgular/BegenArt.php HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n12000\r\n"
              + std::string(0x12000, 'x') + "\r\n0\r\n\r\n",
          413 },
        { "GET /probe HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(std::size_t { 20 } * 1024, 'a') + "\r\n\r\n", 431 },
        { "GARBAGE\r\n\r\n", 400 },
        { "GET /probe HTTP/9.9\r\nHost: x\r\n\r\n", 400 },
        { "GET /probe HTTP/1.1\r\nBad Header\r\n\r\n", 400 },
        { "POST /Sorgular/BegenArt.php HTTP/1.1\r\nContent-Length: nope\r\n\r\n", 400 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.request.substr(0, 60));
        EXPECT_EQ(raw_status(raw_exchange(server.port(), c.request)), c.status);
        // Asked after each refusal, so a case that brings the server down is the one named in the
        // trace.
        EXPECT_EQ(client.get("/probe").status, 204);
    }
    // The refused like changed nothing.
    EXPECT_EQ(client.post("/Sorgular/ResimDetayliinceleme.php", "ID=1&taploadi=Lumorafull").body, "128;Sea;Night;Blue");
}

TEST_P(ServerSafety, StoppingLetsARequestUnderWayFinishAndClosesIdleConnections)
{
    TestServer server;
    // One connection idle between two requests, one whose request has begun (its header read,
    // its body still to come).
    RawConnection idle(server.port());
    ASSERT_TRUE(idle.connected());
    idle.send("GET /probe HTTP/1.1\r\nHost: x\r\n\r\n");
    // A 204 has no body, so reading up to the blank line consumes the whole answer and leaves
    // nothing that could confuse the later read.
    ASSERT_EQ(raw_status(idle.read("\r\n\r\n").value_or("")), 204);
    RawConnection busy(server.port());
    ASSERT_TRUE(busy.connected());
    std::string const body = "ID=1&taploadi=Lumorafull";
    // "Expect: 100-continue" makes progress visible: once the 100 arrives, the server has read the
    // header and is waiting for the body, so the request is certainly under way before the stop.
    busy.send("POST /Sorgular/BegenArt.php HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\n"
              "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: "
              + std::to_string(body.size()) + "\r\n\r\n");
    ASSERT_EQ(raw_status(busy.read("\r\n\r\n").value_or("")), 100);

    // Stopping waits for the busy request, whose body this thread has yet to send; calling it here
    // directly would block both sides.
    std::thread stopper([&] { server.stop(); });
    // This read comes before the body is sent, on purpose of order: the idle connection closing
    // shows that the stop has begun, so the request really finishes during it.
    EXPECT_EQ(idle.read(), std::optional<std::string>("")) << "the idle connection is closed";
    busy.send(body);
    std::string const reply = busy.read().value_or("");
    // Joined before the next ASSERT, because a fatal assertion returns from the test, and
    // destroying a thread that is still joinable ends the process.
    stopper.join();
    EXPECT_EQ(raw_status(reply), 200);
    EXPECT_NE(reply.find("Connection: close\r\n"), std::string::npos);
    EXPECT_TRUE(reply.ends_with("\r\n\r\n129;")) << reply;
    // Read from the store itself, so the 129 in the reply is known to be saved and not just
    // announced.
    auto const stored = server.store().picture(server.phone(), 1);
    ASSERT_TRUE(stored.ok() && stored->has_value());
    EXPECT_EQ((*stored)->likes, 129);
}

TEST_P(ServerSafety, AClientThatSendsNothingIsClosed)
{
    ServerOptions options;
    options.idle_timeout = std::chrono::milliseconds(200);
    TestServer server(options);
    // A bare socket is used so that the return value of recv is visible: it alone tells a close by
    // the server from a timeout.
    int const fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    // Ten seconds against the server's 200 milliseconds: long enough for a slow machine, yet the
    // test cannot hang if the server never closes.
    timeval limit { 10, 0 };
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(server.port());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    char byte = 0;
    // 0: the server closed the connection (a timeout of the test would give -1).
    EXPECT_EQ(::recv(fd, &byte, 1, 0), 0);
    ::close(fd);
}

TEST_P(ServerSafety, AtTheCapTheLongestIdleConnectionMakesRoomButARequestUnderWayStays)
{
    ServerOptions options;
    options.max_connections = 1;
    TestServer server(options);
    {
        RawConnection idle(server.port());
        idle.send("GET /probe HTTP/1.1\r\nHost: x\r\n\r\n");
        ASSERT_EQ(raw_status(idle.read("\r\n\r\n").value_or("")), 204);
        // Until the server has gone back to waiting on `idle` after its answer, `idle` is not idle
        // yet and a newcomer is closed instead: knock until one is let in.
        int status = 0;
        // The newcomer asks for "Connection: close", so once served it gives up the single place
        // again. The loop ends at the first 204 or after 200 tries.
        for (int attempt = 0; attempt < 200 && status != 204; ++attempt) {
            status = raw_status(raw_exchange(server.port(), get_request("/probe")));
        }
        EXPECT_EQ(status, 204);
        EXPECT_EQ(idle.read(), std::optional<std::string>("")) << "the idle connection made room";
    }
    std::string const body = "ID=1&taploadi=Lumorafull";
    std::string const header = "POST /Sorgular/BegenArt.php HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\n"
                               "Content-Length: "
        + std::to_string(body.size()) + "\r\n\r\n";
    // The connections above may still be winding down on the server: try until one is let in.
    std::unique_ptr<RawConnection> busy;
    // A connection that does not get its 100 is dropped and a new one made, so a non-null pointer
    // after the loop means that this request holds the only place.
    for (int attempt = 0; attempt < 200 && !busy; ++attempt) {
        busy = std::make_unique<RawConnection>(server.port());
        busy->send(header);
        if (raw_status(busy->read("\r\n\r\n").value_or("")) != 100) {
            busy.reset();
        }
    }
    ASSERT_TRUE(busy);
    // The cap may push out an idle connection but not this one, which still owes its body, so the
    // newcomer gets no bytes at all.
    EXPECT_EQ(raw_exchange(server.port(), get_request("/probe")), "") << "no room: the newcomer is closed";
    busy->send(body);
    // This request did not ask for a close, so the read stops at the expected text instead of
    // waiting for the connection to end.
    EXPECT_TRUE(busy->read("129;").value_or("").ends_with("129;"));
}

LUMORA_ON_EVERY_BACKEND(ServerSafety);

}
}
