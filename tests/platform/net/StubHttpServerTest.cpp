// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The stub server that every app test talks to: reply choice, recording and form decoding. A plain
// curl easy handle is the client here, so a fault in the stub cannot hide behind one in WebClient.
#include "support/StubHttpServer.h"

#include <curl/curl.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>

using lumora::testing::StubHttpServer;

namespace {

struct Answer {
    // Stays 0 unless curl finished the transfer, so a test can tell no answer at all from an HTTP
    // status.
    long status = 0;
    std::string body;
};

// Curl may hand over one body in several pieces, so each is appended.
std::size_t collect(char* data, std::size_t size, std::size_t n, void* out)
{
    static_cast<std::string*>(out)->append(data, size * n);
    // Any other count than the one curl passed in would make it fail the transfer with a write
    // error.
    return size * n;
}

// Blocks until the whole reply is in or the transfer has failed. Each call uses a new easy handle,
// so no connection is carried over from one fetch to the next.
Answer fetch(std::string const& url, char const* post_body = nullptr)
{
    Answer answer;
    CURL* easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    // The star switches proxies off for every host; otherwise a proxy set in the environment could
    // take the requests meant for the stub.
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
    // A stub that never answers costs a test 5 s and not a hang; the fetch then returns status 0.
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, 5000L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &answer.body);
    // Curl keeps only the pointer to this list, so it may be freed only after the transfer.
    curl_slist* headers = curl_slist_append(nullptr, "X-Test: one two");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    // Setting the fields also turns the request into a POST. Curl neither copies the text nor is
    // told its length, so it must end in a zero byte and stay alive until the transfer is over.
    if (post_body)
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, post_body);
    if (curl_easy_perform(easy) == CURLE_OK)
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &answer.status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(easy);
    return answer;
}

// "/a/b.txt" fits both an exact reply and the prefix "/a/", and the exact one wins;
// "/a/deep/d.txt" fits both prefixes, and the longer wins. A path registered for POST alone is a
// 404 to a GET.
TEST(StubHttpServer, ChoosesRepliesByMethodExactPathThenLongestPrefix)
{
    StubHttpServer server;
    server.reply("GET", "/probe", 204, "");
    server.reply("GET", "/a/b.txt", 200, "exact");
    server.on_prefix("GET", "/a/", [](auto const&) { return StubHttpServer::Reply::text("short prefix"); });
    server.on_prefix("GET", "/a/deep/", [](auto const& r) { return StubHttpServer::Reply::text("deep " + r.path); });
    server.reply("POST", "/only-post", 200, "posted");

    struct Case {
        std::string path;
        long status;
        std::string body;
    } const cases[] = {
        { "probe", 204, "" },
        { "a/b.txt?x=1", 200, "exact" },
        { "a/c.txt", 200, "short prefix" },
        { "a/deep/d.txt", 200, "deep /a/deep/d.txt" },
        { "only-post", 404, "not found" },
        { "nothing", 404, "not found" },
    };
    for (auto const& c : cases) {
        Answer a = fetch(server.url(c.path));
        EXPECT_EQ(a.status, c.status) << c.path;
        EXPECT_EQ(a.body, c.body) << c.path;
    }
    // Asked for as "/a/b.txt?x=1": the query takes no part in choosing a reply or in counting.
    EXPECT_EQ(server.count("/a/b.txt"), 1u);
    EXPECT_EQ(server.count("POST", "/only-post"), 0u);
    // Requests that found no reply are recorded as well, so the total equals the number of cases.
    EXPECT_EQ(server.requests().size(), std::size(cases));
}

TEST(StubHttpServer, RecordsRequestsAndDecodesForms)
{
    StubHttpServer server;
    server.on("POST", "/Sorgular/X.php",
              [](StubHttpServer::Request const& r) { return StubHttpServer::Reply::text(r.form_value("ID") + ";"); });
    // One body holds the awkward inputs: %20 and a plus for a space, an empty value, a name
    // without an equals sign, and two broken escapes.
    Answer a = fetch(server.url("/Sorgular/X.php?q=1"), "ID=42&name=a%20b+c&empty=&bare&bad=%zz%4");
    EXPECT_EQ(a.body, "42;");

    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    auto const& r = requests[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, "/Sorgular/X.php?q=1");
    EXPECT_EQ(r.path, "/Sorgular/X.php");
    EXPECT_EQ(r.query, "q=1");
    // Sent as "X-Test": looking a header up ignores case, and an absent one reads as an empty
    // string.
    EXPECT_EQ(r.header("x-test"), "one two");
    EXPECT_EQ(r.header("absent"), "");
    // Fields come in the order sent. "%zz" and the cut-off "%4" are no valid escapes and stay as
    // they were written.
    StubHttpServer::Fields const expected {
        { "ID", "42" }, { "name", "a b c" }, { "empty", "" }, { "bare", "" }, { "bad", "%zz%4" }
    };
    EXPECT_EQ(r.form(), expected);
}

TEST(StubHttpServer, ReadsLargeBodiesSentWithExpectContinue)
{
    StubHttpServer server;
    server.on("POST", "/big", [](StubHttpServer::Request const& r) {
        return StubHttpServer::Reply::text(std::to_string(r.body.size()));
    });
    // The body is 300 * 1024 = 307200 bytes, and the handler answers with the number it got, so a
    // stub that stopped reading early would show a smaller one.
    std::string body(std::size_t { 300 } * 1024, 'x');
    EXPECT_EQ(fetch(server.url("big"), body.c_str()).body, std::to_string(body.size()));
}

}

// A gated reply waits until the test opens the gate, and the gate lets later replies through at
// once; stopping the server ends a reply still held. No timing margins involved.
TEST(StubHttpServer, AGateHoldsRepliesUntilTheTestOpensIt)
{
    StubHttpServer server;
    auto gate = StubHttpServer::gate();
    server.reply("GET", "/held.txt", StubHttpServer::Reply::text("released").held_by(gate));

    Answer first;
    std::thread client([&] { first = fetch(server.url("held.txt")); });
    // Once the gate holds one reply, the request has surely reached the server, so its count can
    // be checked without a sleep.
    ASSERT_TRUE(gate->wait_until_holding(1));
    EXPECT_EQ(server.count("/held.txt"), 1u);
    // The client thread assigns this only when fetch returns, which the shut gate prevents short
    // of the 5 s time-out.
    EXPECT_TRUE(first.body.empty());
    gate->open();
    // Joining first makes the thread's write to the answer visible here.
    client.join();
    EXPECT_EQ(first.status, 200);
    EXPECT_EQ(first.body, "released");
    EXPECT_EQ(gate->holding(), 0u);

    Answer later = fetch(server.url("held.txt"));
    EXPECT_EQ(later.body, "released");

    // This gate is never opened, so only the stop can let the client go.
    auto closed = StubHttpServer::gate();
    server.reply("GET", "/abandoned.txt", StubHttpServer::Reply::text("never seen").held_by(closed));
    Answer given_up;
    std::thread impatient([&] { given_up = fetch(server.url("abandoned.txt")); });
    ASSERT_TRUE(closed->wait_until_holding(1));
    server.stop();
    impatient.join();
    // The transfer failed before it was complete, so fetch never read a status.
    EXPECT_EQ(given_up.status, 0);
}

// A stopped server keeps its port: a client that still has the address is refused, and another
// server asking for that port cannot take it (tests run side by side, each asking for free ports).
TEST(StubHttpServer, AStoppedServerHoldsItsPortSoItsClientsAreRefused)
{
    StubHttpServer server;
    server.reply("GET", "/a", 200, "alive");
    std::string const url = server.url("a");
    // A good answer first, so that the 0 after the stop can only come from the stop.
    ASSERT_EQ(fetch(url).status, 200);
    server.stop();
    EXPECT_EQ(fetch(url).status, 0) << "answered after the stop";

    int other = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(other, 0);
    // Lets bind pass over old connections on this port that are still winding down; without it the
    // bind could fail because of the earlier fetch and not because the port is held.
    int one = 1;
    ::setsockopt(other, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(server.port()));
    // Both calls must succeed to count as taking the port: with address reuse on, bind alone may
    // go through although listening does not.
    bool taken = ::bind(other, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(other, 1) == 0;
    ::close(other);
    EXPECT_FALSE(taken) << "another server took port " << server.port();
}
