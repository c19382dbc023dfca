// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// WebClient against a real server on 127.0.0.1: answers, errors, forms, pictures, aborts,
// many requests at once, time-outs, and requests that outlive their client.
#include "platform/gfx/Codec.h"
#include "platform/net/WebClient.h"
#include "platform/store/DiskCache.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "support/StubHttpServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <poll.h>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

using namespace lumora;
using namespace lumora::net;
using lumora::testing::StubHttpServer;
using namespace std::chrono_literals;

namespace {

// Polls the client until the condition holds; false when 10 s of real time went by first.
bool drive(WebClient& client, std::function<bool()> const& condition)
{
    auto const deadline = std::chrono::steady_clock::now() + 10s;
    // The condition is tested before the deadline and before any poll, so one that already holds
    // returns true at once.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // Short slices, because some conditions look at the server and not at the client, and so
        // can come true without any event on the client's side.
        client.poll(20ms);
    }
    return true;
}

// A request that failed is done as well, so true says nothing about success and callers still
// check the error.
bool finish(WebClient& client, WebRequestRef const& request)
{
    return drive(client, [&] { return request->done(); });
}

std::string as_string(std::vector<std::uint8_t> const& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A 32 x 16 picture: the left half red, the right half blue, one green pixel in the corner.
gfx::Image sample_picture()
{
    gfx::Image image = gfx::Image::filled(32, 16, 255, 0, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 16; x < 32; ++x) {
            image.pixel(x, y)[0] = 0;
            image.pixel(x, y)[2] = 255;
        }
    // Turns the red corner green. A single odd pixel makes a flipped or mirrored picture differ
    // from its source.
    image.pixel(0, 0)[0] = 0;
    image.pixel(0, 0)[1] = 255;
    return image;
}

TEST(WebClient, TextGetIsDeliveredInsidePoll)
{
    StubHttpServer server;
    server.reply("GET", "/WallpaperPhotos/LumoraPhotos/Phone.json", 200, "[{\"ID\":1}]", "application/json");
    WebClient client;
    auto request = client.get_text(server.url("/WallpaperPhotos/LumoraPhotos/Phone.json"), { { "X-Caller", "test" } });

    // Completion is handed over only inside poll, so this holds even when the server has already
    // replied, and the caller has time to store the reference.
    EXPECT_FALSE(request->done());
    EXPECT_EQ(client.in_flight(), 1u);
    ASSERT_TRUE(finish(client, request));
    EXPECT_EQ(request->error(), WebError::None);
    EXPECT_FALSE(request->network_error());
    EXPECT_FALSE(request->http_error());
    EXPECT_EQ(request->status(), 200);
    EXPECT_EQ(request->text(), "[{\"ID\":1}]");
    EXPECT_TRUE(request->body_complete());
    EXPECT_EQ(request->error_text(), "");
    // A text request leaves the texture null, whatever the reply's content type.
    EXPECT_EQ(request->texture(), nullptr);
    EXPECT_EQ(client.in_flight(), 0u);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].header("X-Caller"), "test");
}

// The limit lies between 399 and 400: below it a status is no error, from it on the request
// reports Http. In both cases the body stays readable, so an error page can still be looked at.
TEST(WebClient, StatusesSetTheErrorStateAndKeepTheBody)
{
    struct Case {
        int status;
        WebError error;
        char const* error_text;
    } const cases[] = {
        { 200, WebError::None, "" },         { 302, WebError::None, "" }, // redirects are answers, never followed
        { 399, WebError::None, "" },         { 400, WebError::Http, "HTTP 400" },
        { 404, WebError::Http, "HTTP 404" }, { 500, WebError::Http, "HTTP 500" },
    };
    StubHttpServer server;
    // One client runs all the cases in turn, which would show an error state leaking from one
    // request into the next.
    WebClient client;
    for (auto const& c : cases) {
        std::string path = "/status/" + std::to_string(c.status);
        auto reply = StubHttpServer::Reply::text("body of " + std::to_string(c.status), c.status);
        // Every reply names another place, so a client that followed the 302 would turn up in the
        // count of "/elsewhere" checked at the end.
        reply.headers.emplace_back("Location", server.url("/elsewhere"));
        server.reply("GET", path, reply);
        auto request = client.get_text(server.url(path));
        ASSERT_TRUE(finish(client, request)) << c.status;
        EXPECT_EQ(request->error(), c.error) << c.status;
        EXPECT_EQ(request->http_error(), c.error == WebError::Http) << c.status;
        EXPECT_FALSE(request->network_error()) << c.status;
        EXPECT_EQ(request->status(), c.status);
        EXPECT_EQ(request->text(), "body of " + std::to_string(c.status));
        EXPECT_TRUE(request->body_complete()) << c.status;
        EXPECT_EQ(request->error_text(), c.error_text);
    }
    EXPECT_EQ(server.count("/elsewhere"), 0u);
}

// A 204 has no body, yet it counts as complete and without error. The unknown path gets the stub's
// own 404, and the two requests run at the same time without sharing their outcome.
TEST(WebClient, NoContentAndUnknownPaths)
{
    StubHttpServer server;
    server.reply("GET", "/probe", 204, "");
    WebClient client;
    auto probe = client.get_text(server.url("probe"));
    auto missing = client.get_text(server.url("missing.txt"));
    ASSERT_TRUE(drive(client, [&] { return probe->done() && missing->done(); }));
    EXPECT_EQ(probe->error(), WebError::None);
    EXPECT_EQ(probe->status(), 204);
    EXPECT_TRUE(probe->body_complete());
    EXPECT_EQ(missing->error(), WebError::Http);
    EXPECT_EQ(missing->status(), 404);
}

TEST(WebClient, RefusedConnectionIsANetworkError)
{
    std::string url;
    {
        // The inner scope lends a port that was in use a moment ago: the address outlives the
        // stub, and nobody listens there when the request is made.
        StubHttpServer gone;
        url = gone.url("probe");
    }
    WebClient client;
    auto request = client.get_text(url);
    ASSERT_TRUE(finish(client, request));
    EXPECT_EQ(request->error(), WebError::Network);
    EXPECT_TRUE(request->network_error());
    EXPECT_FALSE(request->http_error());
    // No reply came, so there is no status; 0 marks that.
    EXPECT_EQ(request->status(), 0);
    EXPECT_FALSE(request->body_complete());
    EXPECT_FALSE(request->error_text().empty());
}

TEST(WebClient, ABodyCutShortIsANetworkErrorWithWhatCame)
{
    StubHttpServer server;
    auto reply = StubHttpServer::Reply::text("half of it");
    // The text is 10 bytes long and 100 are announced, so the connection ends 90 bytes short.
    reply.announced_length = 100;
    server.reply("GET", "/cut.json", reply);
    WebClient client;
    auto request = client.get_text(server.url("cut.json"));
    ASSERT_TRUE(finish(client, request));
    EXPECT_EQ(request->error(), WebError::Network);
    // The status arrived with the headers before the cut. A 200 by itself therefore doesn't mean
    // the body is whole; the error and body_complete() tell that.
    EXPECT_EQ(request->status(), 200);
    EXPECT_EQ(request->text(), "half of it");
    EXPECT_FALSE(request->body_complete());
    EXPECT_FALSE(request->error_text().empty());
}

TEST(WebClient, FormPostSendsFieldsInOrderPercentEncoded)
{
    StubHttpServer server;
    server.reply("POST", "/Sorgular/BegenArt.php", 200, "5;");
    WebClient client;
    auto request = client.post_form(
        server.url("Sorgular/BegenArt.php"),
        { { "ID", "42" }, { "Keya", "çiçek & bahçe=güzel+1/2" }, { "taploadi", "Lumorafull" }, { "a b", "" } },
        { { "X-Maintainer", "token" } });
    ASSERT_TRUE(finish(client, request));
    EXPECT_EQ(request->error(), WebError::None);
    EXPECT_EQ(request->text(), "5;");

    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    auto const& sent = requests[0];
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(sent.header("X-Maintainer"), "token");
    // Names are encoded like values, so "a b" becomes "a%20b", and an empty value keeps its equals
    // sign. The ampersand, equals sign and plus inside the second value have to be escaped, or the
    // server would split the field or read the plus as a space.
    EXPECT_EQ(sent.body,
              "ID=42&Keya=%C3%A7i%C3%A7ek%20%26%20bah%C3%A7e%3Dg%C3%BCzel%2B1%2F2&taploadi=Lumorafull&a%20b=");
    StubHttpServer::Fields const expected {
        { "ID", "42" }, { "Keya", "çiçek & bahçe=güzel+1/2" }, { "taploadi", "Lumorafull" }, { "a b", "" }
    };
    // Decoding what was sent gives back the fields passed in, in the same order.
    EXPECT_EQ(sent.form(), expected);
}

TEST(WebClient, AHeaderThatWouldStartAnotherIsRefusedUnsent)
{
    StubHttpServer server;
    server.reply("GET", "/probe", 204, "");
    WebClient client;
    // The line break would end the header early and make the rest of the value a header of its
    // own.
    auto request = client.get_text(server.url("probe"), { { "X-Note", "a\r\nX-Injected: 1" } });
    // The refusal is not reported by the call itself but arrives through poll like any other
    // failure, so callers need only one way of handling errors.
    EXPECT_FALSE(request->done());
    ASSERT_TRUE(finish(client, request));
    EXPECT_EQ(request->error(), WebError::Network);
    EXPECT_NE(request->error_text().find("header"), std::string::npos);
    EXPECT_EQ(server.requests().size(), 0u);
}

TEST(WebClient, TextureGetDecodesPngAndJpeg)
{
    gfx::Image const picture = sample_picture();
    auto png = gfx::encode_png(picture);
    // Quality 100 keeps the loss small enough for the colour bounds below.
    auto jpeg = gfx::encode_jpeg(picture, 100);
    ASSERT_TRUE(png.ok());
    ASSERT_TRUE(jpeg.ok());
    StubHttpServer server;
    server.reply("GET", "/pic.png", StubHttpServer::Reply::bytes(as_string(png.value()), "image/png"));
    server.reply("GET", "/pic.jpg", StubHttpServer::Reply::bytes(as_string(jpeg.value()), "image/jpeg"));
    WebClient client;

    auto png_request = client.get_texture(server.url("pic.png"));
    auto jpeg_request = client.get_texture(server.url("pic.jpg"));
    // The box doesn't cap the size. Half of 32 x 16 is 16 x 8, which still covers 8 x 8, while a
    // quarter, 8 x 4, would not, so the texture comes out wider than its box.
    auto boxed = client.get_texture(server.url("pic.jpg"), gfx::Fit { 8, 8 });
    ASSERT_TRUE(drive(client, [&] { return png_request->done() && jpeg_request->done() && boxed->done(); }));
    ASSERT_NE(boxed->texture(), nullptr);
    EXPECT_EQ(boxed->texture()->width(), 16) << "decoded for its box";
    EXPECT_EQ(boxed->texture()->height(), 8);

    // Both were asked for without a box, so they must keep the full size of the source.
    for (auto const& request : { png_request, jpeg_request }) {
        EXPECT_EQ(request->error(), WebError::None) << request->url();
        ASSERT_NE(request->texture(), nullptr) << request->url();
        EXPECT_EQ(request->texture()->width(), 32);
        EXPECT_EQ(request->texture()->height(), 16);
        EXPECT_EQ(request->texture()->label(), request->url());
        EXPECT_TRUE(request->body_complete());
    }
    // PNG is exact; JPEG is lossy, so only near the source colour.
    auto const* exact = png_request->texture()->pixels();
    ASSERT_NE(exact, nullptr);
    EXPECT_EQ(exact->rgba, picture.rgba);
    auto const* lossy = jpeg_request->texture()->pixels();
    ASSERT_NE(lossy, nullptr);
    // Column 4 lies in the red half and column 28 in the blue one, both away from the edge at
    // column 16 and from the green corner, where JPEG blurs the most.
    EXPECT_GT(lossy->pixel(4, 8)[0], 200);
    EXPECT_LT(lossy->pixel(4, 8)[2], 60);
    EXPECT_LT(lossy->pixel(28, 8)[0], 60);
    EXPECT_GT(lossy->pixel(28, 8)[2], 200);
}

// Each kind of request has its own byte limit: a reply beyond it fails as a cut transfer and keeps
// nothing of its body; one within it is delivered whole.
TEST(WebClient, AReplyBeyondTheLimitOfItsKindIsCutOff)
{
    StubHttpServer server;
    // Each body is over the limit of its own kind: 5000 bytes against 4096, 3000 against 2048, and
    // 2001 against 1024. The "[1]" of the small file is well within the text limit.
    server.reply("GET", "/catalog.json", 200, std::string(5000, '1'), "application/json");
    server.reply("GET", "/pic.png", StubHttpServer::Reply::bytes(std::string(3000, 'x'), "image/png"));
    server.reply("POST", "/Sorgular/BegenArt.php", 200, std::string(2000, '7') + ";");
    server.reply("GET", "/small.json", 200, "[1]", "application/json");
    WebSettings settings;
    settings.max_text_bytes = 4096;
    settings.max_picture_bytes = 2048;
    settings.max_form_reply_bytes = 1024;
    WebClient client(settings);

    // All four requests run side by side, so cutting three of them off must not disturb the
    // fourth.
    std::vector<WebRequestRef> const cut { client.get_text(server.url("catalog.json")),
                                           client.get_texture(server.url("pic.png")),
                                           client.post_form(server.url("Sorgular/BegenArt.php"), { { "ID", "1" } }) };
    auto const fine = client.get_text(server.url("small.json"));
    ASSERT_TRUE(drive(client, [&] {
        return fine->done() && std::all_of(cut.begin(), cut.end(), [](auto const& r) { return r->done(); });
    }));
    for (auto const& request : cut) {
        // The picture's bytes are no PNG either, but the limit strikes before any decoding, so the
        // error is Network and not Data.
        EXPECT_EQ(request->error(), WebError::Network) << request->url();
        EXPECT_TRUE(request->error_text().starts_with("reply larger than")) << request->error_text();
        // Differs from a body the server cut short, whose bytes stay readable: here nothing is
        // left that could be taken for a reply.
        EXPECT_TRUE(request->text().empty());
        EXPECT_FALSE(request->body_complete());
    }
    EXPECT_EQ(fine->error(), WebError::None);
    EXPECT_EQ(fine->text(), "[1]");
}

// A time-out far beyond what a clock can count saturates instead of wrapping into a tiny one.
TEST(WebClient, AHugeTimeOutIsNotATinyOne)
{
    StubHttpServer server;
    server.reply("GET", "/late.txt", StubHttpServer::Reply::text("late").after(std::chrono::milliseconds(200)));
    // Both settings get the huge value, so a conversion that wrapped in either could end the
    // request before the reply, which comes after 200 ms.
    WebClient client(WebSettings { 1e16, 1e16 });
    auto request = client.get_text(server.url("late.txt"));
    ASSERT_TRUE(finish(client, request));
    EXPECT_EQ(request->error(), WebError::None) << request->error_text();
    EXPECT_EQ(request->text(), "late");
}

// Data means that the reply arrived with a good status but holds no picture. The status is judged
// first: the 404 reports Http although its body wouldn't decode either.
TEST(WebClient, TextureGetOfSomethingElse)
{
    struct Case {
        char const* path;
        int status;
        // A std::string, since the broken PNG has zero bytes in it. Its 16 bytes are the 8-byte
        // signature, a 4-byte chunk length and the name IHDR, after which the data is missing.
        std::string body;
        WebError error;
    } const cases[] = {
        { "/not-a-picture.png", 200, "<html>sorry</html>", WebError::Data },
        { "/empty.png", 200, "", WebError::Data },
        { "/broken.png", 200, std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), WebError::Data },
        { "/missing.png", 404, "not here", WebError::Http },
    };
    StubHttpServer server;
    WebClient client;
    for (auto const& c : cases) {
        server.reply("GET", c.path, StubHttpServer::Reply::bytes(c.body, "image/png", c.status));
        auto request = client.get_texture(server.url(c.path));
        ASSERT_TRUE(finish(client, request)) << c.path;
        EXPECT_EQ(request->error(), c.error) << c.path;
        EXPECT_EQ(request->texture(), nullptr) << c.path;
        EXPECT_EQ(request->status(), c.status) << c.path;
        EXPECT_FALSE(request->error_text().empty()) << c.path;
    }
}

TEST(WebClient, AbortAndDroppingTheLastRefCloseTheConnectionAndDeliverNothing)
{
    StubHttpServer server;
    server.reply("GET", "/hang", StubHttpServer::Reply::never());
    WebClient client;

    auto aborted = client.get_text(server.url("hang"));
    // Waits until the server has the request, so that the abort hits a transfer under way and not
    // one still to be sent.
    ASSERT_TRUE(drive(client, [&] { return server.count("/hang") == 1; }));
    aborted->abort();
    // An abort takes effect within the call: the request is done and out of the in-flight count
    // before the next poll.
    EXPECT_TRUE(aborted->done());
    EXPECT_EQ(aborted->error(), WebError::Aborted);
    EXPECT_EQ(client.in_flight(), 0u);
    EXPECT_TRUE(server.wait_for_abandoned(1));

    auto dropped = client.get_text(server.url("hang"));
    ASSERT_TRUE(drive(client, [&] { return server.count("/hang") == 2; }));
    // The client holds no reference that would keep a request alive, so giving up the last one
    // cancels the transfer. A caller that wants the result must keep its reference.
    dropped.reset();
    EXPECT_EQ(client.in_flight(), 0u);
    EXPECT_TRUE(server.wait_for_abandoned(2));

    // Gives anything left over from the two transfers a chance to arrive; the aborted request must
    // stay as it was.
    client.poll(50ms);
    EXPECT_EQ(aborted->error(), WebError::Aborted);
    EXPECT_EQ(aborted->status(), 0);
    EXPECT_EQ(aborted->text(), "");
    aborted->abort(); // a second abort changes nothing
    EXPECT_EQ(aborted->error(), WebError::Aborted);
}

TEST(WebClient, ManyRequestsAtOnce)
{
    constexpr int n = 50;
    StubHttpServer server;
    server.on_prefix("GET", "/hang/", [](auto const&) { return StubHttpServer::Reply::never(); });
    // The reply names the path it belongs to, and the delay keeps many requests open together, so
    // mixed-up answers would show.
    server.on_prefix("GET", "/slow/", [](StubHttpServer::Request const& r) {
        return StubHttpServer::Reply::text("answer to " + r.path).after(50ms);
    });
    WebClient client;

    // All of them reach the server while none is answered: they are under way side by side.
    std::vector<WebRequestRef> hanging;
    hanging.reserve(n);
    for (int i = 0; i < n; ++i)
        hanging.push_back(client.get_text(server.url("hang/" + std::to_string(i))));
    // None of these is ever answered, so the server can see all 50 only when they are open at the
    // same time. A client that let fewer run at once would stop at its limit and miss the
    // deadline.
    ASSERT_TRUE(drive(client, [&] { return server.requests().size() == n; }));
    EXPECT_EQ(client.in_flight(), std::size_t(n));
    client.abort_all();
    EXPECT_EQ(client.in_flight(), 0u);
    for (auto const& r : hanging)
        EXPECT_EQ(r->error(), WebError::Aborted);
    // Every aborted request must also close its connection; leaving the in-flight count is not
    // enough.
    EXPECT_TRUE(server.wait_for_abandoned(n));

    // Each answer reaches its own request.
    std::vector<WebRequestRef> answered;
    answered.reserve(n);
    for (int i = 0; i < n; ++i)
        answered.push_back(client.get_text(server.url("slow/" + std::to_string(i))));
    // No single request is watched here; a count of zero means that all 50 have ended, whatever
    // their order.
    ASSERT_TRUE(drive(client, [&] { return client.in_flight() == 0; }));
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(answered[i]->error(), WebError::None) << i;
        EXPECT_EQ(answered[i]->text(), "answer to /slow/" + std::to_string(i));
    }
}

TEST(WebClient, TransferTimeOutEndsARequestTheServerNeverAnswers)
{
    StubHttpServer server;
    server.reply("GET", "/hang", StubHttpServer::Reply::never());
    // Limits this low run out well within the 10 s of drive(), so it is the client that ends the
    // request and not the test's own deadline.
    WebClient client(WebSettings { 1, 1 });
    auto request = client.get_text(server.url("hang"));
    ASSERT_TRUE(finish(client, request));
    EXPECT_EQ(request->error(), WebError::Network);
    EXPECT_NE(request->error_text().find("timed out"), std::string::npos) << request->error_text();
    // The time-out closes the connection too, so no transfer lingers on the server.
    EXPECT_TRUE(server.wait_for_abandoned(1));
}

TEST(WebClient, ProxiesFromTheEnvironmentAreNotUsedForThisMachine)
{
    StubHttpServer server;
    server.reply("GET", "/probe", 200, "direct");
    std::string refused;
    {
        // Gives a proxy address where nobody listens: a client that used it would be refused and
        // couldn't read "direct".
        StubHttpServer gone;
        refused = gone.base_url();
    }
    lumora::testing::ScopedEnv http_proxy("http_proxy", refused);
    lumora::testing::ScopedEnv all_proxy("ALL_PROXY", refused);
    // Cleared, because a value from the surrounding environment might exempt this machine by
    // itself, and the test would then pass without the client doing anything.
    lumora::testing::ScopedEnv no_proxy("no_proxy", std::nullopt);
    WebClient client;
    auto request = client.get_text(server.url("probe"));
    ASSERT_TRUE(finish(client, request));
    EXPECT_EQ(request->error(), WebError::None) << request->error_text();
    EXPECT_EQ(request->text(), "direct");
}

TEST(WebClient, RequestsOutliveTheirClient)
{
    StubHttpServer server;
    server.reply("GET", "/hang", StubHttpServer::Reply::never());
    // Declared outside the inner scope, so this reference is still held after the client is
    // destroyed.
    WebRequestRef request;
    {
        WebClient client;
        request = client.get_text(server.url("hang"));
        ASSERT_TRUE(drive(client, [&] { return server.count("/hang") == 1; }));
    }
    // Destroying the client aborts what is under way, so nobody waits forever on a request that
    // can't complete any more.
    EXPECT_TRUE(request->done());
    EXPECT_EQ(request->error(), WebError::Aborted);
    // Aborting now, and dropping the last reference below, must both work without the client,
    // which no longer exists.
    request->abort();
    EXPECT_TRUE(server.wait_for_abandoned(1));
    request.reset();
}

}

// The disk cache behind cached GETs: kept replies come without a request, stale ones are checked
// with If-None-Match, and a kept picture that no longer decodes is fetched again.
TEST(WebClientCache, KeptRepliesAreServedFromDiskAndRevalidatedWithTheirTag)
{
    lumora::testing::TempDir dir;
    // Declared before the client, which gets a plain pointer to it, and so destroyed after it.
    store::DiskCache cache(dir.path(), 1 << 20);
    StubHttpServer server;
    auto png = gfx::encode_png(sample_picture());
    ASSERT_TRUE(png.ok());
    StubHttpServer::Reply picture = StubHttpServer::Reply::bytes(as_string(png.value()), "image/png");
    picture.headers.emplace_back("ETag", "\"p1\"");
    server.reply("GET", "/pic.png", picture);
    server.on("GET", "/cat.json", [](StubHttpServer::Request const& r) {
        // Only the right tag earns a 304 with an empty body; a request without it gets the full
        // text and the tag to keep.
        if (r.header("If-None-Match") == "\"c1\"")
            return StubHttpServer::Reply::text("", 304);
        StubHttpServer::Reply reply = StubHttpServer::Reply::text("[1]");
        reply.headers.emplace_back("ETag", "\"c1\"");
        return reply;
    });

    WebClient client;
    client.use_cache(&cache);
    // The age of 24 h makes the kept picture fresh for the second round, while 0 s makes the kept
    // catalog stale at once, so the two take different ways through the cache.
    auto first_picture = client.get_texture_cached(server.url("pic.png"), {}, 24h);
    auto first_catalog = client.get_text_cached(server.url("cat.json"), 0s);
    ASSERT_TRUE(drive(client, [&] { return first_picture->done() && first_catalog->done(); }));
    ASSERT_TRUE(first_picture->texture());
    // The first round has nothing to find on disk, so both replies come from the server.
    EXPECT_FALSE(first_picture->from_cache());
    EXPECT_EQ(first_catalog->text(), "[1]");

    auto again_picture = client.get_texture_cached(server.url("pic.png"), {}, 24h);
    auto again_catalog = client.get_text_cached(server.url("cat.json"), 0s);
    ASSERT_TRUE(
        drive(client, [&] { return again_picture->done() && again_catalog->done() && client.in_flight() == 0; }));
    ASSERT_TRUE(again_picture->texture());
    EXPECT_EQ(again_picture->texture()->width(), 32);
    EXPECT_TRUE(again_picture->from_cache());
    EXPECT_EQ(again_catalog->text(), "[1]");
    // The 304 brought no text: what the request hands over is the kept copy, and it says so.
    EXPECT_TRUE(again_catalog->from_cache());
    // The fresh picture was not asked for again; the catalog was checked with its tag.
    EXPECT_EQ(server.count("/pic.png"), 1u);
    // One full reply and one check.
    ASSERT_EQ(server.count("/cat.json"), 2u);
    // The last request recorded is the check of the catalog, since the picture caused no second
    // one.
    EXPECT_EQ(server.requests().back().header("If-None-Match"), "\"c1\"");
}

TEST(WebClientCache, AKeptPictureThatNoLongerDecodesIsFetchedAgain)
{
    lumora::testing::TempDir dir;
    store::DiskCache cache(dir.path(), 1 << 20);
    StubHttpServer server;
    auto png = gfx::encode_png(sample_picture());
    ASSERT_TRUE(png.ok());
    server.reply("GET", "/pic.png", StubHttpServer::Reply::bytes(as_string(png.value()), "image/png"));
    // A copy that hashes right but is no picture: what a server once sent by mistake.
    cache.store(server.url("pic.png"), "not a picture");

    WebClient client;
    client.use_cache(&cache);
    // The copy is well within its 24 h, so its age gives no reason to ask the server; only the
    // failed decoding does.
    auto request = client.get_texture_cached(server.url("pic.png"), {}, 24h);
    ASSERT_TRUE(finish(client, request));
    ASSERT_TRUE(request->texture());
    EXPECT_FALSE(request->from_cache());
    EXPECT_EQ(server.count("/pic.png"), 1u);
    // The fetched bytes have taken the place of the bad copy, so the next request for this address
    // can be served from disk.
    auto kept = cache.find(server.url("pic.png"));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->bytes, as_string(png.value()));
}

// A checked GET asks the server first with the kept copy's tag: 304 hands the kept copy over, a
// changed reply replaces it, and only a server that fails (an error status, no answer) lets the
// kept copy stand in, saying so.
TEST(WebClientCache, ACheckedGetAsksFirstAndFallsBackToTheKeptCopyOnlyWhenTheServerFails)
{
    struct Case {
        char const* what;
        int status; // 0: the server is gone
        char const* body;
        char const* text;
        // The two flags answer different questions. A 304 sets only the first, as the server
        // confirmed the copy; a 503 sets both, as the copy is used without the server's word. A
        // changed reply sets neither.
        bool from_cache, stands_in;
        char const* kept_after;
    };
    Case const cases[] = {
        { "unchanged", 304, "", "[1]", true, false, "[1]" },
        { "changed", 200, "[2]", "[2]", false, false, "[2]" },
        { "server error", 503, "busy", "[1]", true, true, "[1]" },
        { "not found", 404, "gone", "[1]", true, true, "[1]" },
        { "unreachable", 0, "", "[1]", true, true, "[1]" },
    };
    for (auto const& c : cases) {
        // Directory, cache and server are new for each case, so no copy or reply carries over from
        // the one before.
        lumora::testing::TempDir dir;
        store::DiskCache cache(dir.path(), 1 << 20);
        StubHttpServer server;
        std::string const url = server.url("cat.json");
        // Puts the copy and its tag in place directly, so the request under test is the first the
        // server sees.
        cache.store(url, "[1]", "\"c1\"");
        // Captures the case by reference, which holds because the table outlives the server made
        // in each round.
        server.on("GET", "/cat.json", [&c](StubHttpServer::Request const& r) {
            EXPECT_EQ(r.header("If-None-Match"), "\"c1\"") << c.what;
            return StubHttpServer::Reply::text(c.body, c.status);
        });
        if (c.status == 0)
            server.stop();
        WebClient client;
        // With the cache in use, even an unreachable server leads to a request that is done and
        // has text.
        client.use_cache(&cache);
        auto request = client.get_text_checked(url);
        ASSERT_TRUE(finish(client, request)) << c.what;
        EXPECT_EQ(request->text(), c.text) << c.what;
        EXPECT_EQ(request->from_cache(), c.from_cache) << c.what;
        EXPECT_EQ(request->kept_copy_stands_in(), c.stands_in) << c.what;
        auto kept = cache.find(url);
        ASSERT_TRUE(kept) << c.what;
        // Only the 200 replaces the copy. The bodies "busy" and "gone" of the error replies are
        // neither handed over nor stored.
        EXPECT_EQ(kept->bytes, c.kept_after) << c.what;
    }
}

// A reply sent gzipped (as the catalog server sends the catalog) is whole when the compressed
// bytes that came are as many as announced: it is handed over decoded and kept for the next start.
TEST(WebClientCache, AGzippedReplyIsKeptDecoded)
{
    lumora::testing::TempDir dir;
    store::DiskCache cache(dir.path(), 1 << 20);
    StubHttpServer server;
    std::string const plain = "[7,7,7,7,7,7,7,7,7,7,7,7,7,7,7,7,7,7,7,7,7,7,7,7,7,7,7,7,7,7]";
    // The length of 26 is given because the data has zero bytes in it, where a C string would end.
    std::string const gzipped("\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03\x8b\x36\xd7\x21\x1b\xc6\x02\x00\x96\x9a\x4b"
                              "\x07\x3d\x00\x00\x00",
                              26);
    auto reply = StubHttpServer::Reply::bytes(gzipped, "application/json");
    // The announced length counts the compressed bytes. Measured against the longer decoded text
    // it would never match, and a whole reply would pass for a broken one.
    reply.headers.emplace_back("Content-Encoding", "gzip");
    server.reply("GET", "/cat.json", reply);
    WebClient client;
    client.use_cache(&cache);
    auto request = client.get_text_checked(server.url("cat.json"));
    ASSERT_TRUE(finish(client, request));
    EXPECT_EQ(request->error(), WebError::None) << request->error_text();
    EXPECT_EQ(request->text(), plain);
    auto kept = cache.find(server.url("cat.json"));
    ASSERT_TRUE(kept) << "the gzipped reply was not kept";
    // Kept as plain text, so a later read from disk needs no decoding.
    EXPECT_EQ(kept->bytes, plain);
}

// A loop that sleeps on nothing but what watch() names (as the app's host does between frames)
// still sees every transfer and every decoded picture through to its end; with nothing under
// way it names nothing, so an idle app sleeps until an event.
TEST(WebClient, TheWaitSetAloneWakesTheLoopForEveryCompletion)
{
    StubHttpServer server;
    auto png = gfx::encode_png(sample_picture());
    ASSERT_TRUE(png.ok());
    server.reply("GET", "/pic.png", StubHttpServer::Reply::bytes(as_string(png.value()), "image/png"));
    server.reply("GET", "/a.txt", 200, "text", "text/plain");
    WebClient client;
    WaitSet idle;
    client.watch(idle);
    EXPECT_TRUE(idle.fds.empty());
    EXPECT_FALSE(idle.within);

    std::vector<WebRequestRef> requests;
    // Four pictures and four texts are under way together; the pictures need decoding after their
    // transfer, so their end must wake the loop as well.
    for (int i = 0; i < 4; ++i) {
        requests.push_back(client.get_texture(server.url("pic.png")));
        requests.push_back(client.get_text(server.url("a.txt")));
    }
    auto all_done
        = [&] { return std::all_of(requests.begin(), requests.end(), [](auto const& r) { return r->done(); }); };
    // Up to three waits may run out before the loop gives up, which ends a failing test after some
    // 15 s; the check at the end still asks for none.
    int waits_that_ran_out = 0;
    while (!all_done() && waits_that_ran_out < 3) {
        // Filled anew in each round, because what there is to wait on changes as transfers start
        // and end.
        WaitSet set;
        client.watch(set);
        // With neither a descriptor nor a time limit the loop would have no way to learn of a
        // completion.
        ASSERT_FALSE(set.fds.empty() && !set.within) << "requests under way, and nothing to wait on";
        // Far longer than any step here takes: a wait that runs out means nothing woke it.
        int timeout = set.within ? static_cast<int>(set.within->count()) : 5000;
        // A wait that ends by itself counts as missed only if the client named no earlier time.
        // With a limit of 300 ms, running out is the expected wake-up and isn't counted; with none
        // named, the 5000 ms pass and it is.
        if (::poll(set.fds.data(), set.fds.size(), std::min(timeout, 5000)) == 0 && timeout >= 5000)
            ++waits_that_ran_out;
        // Zero, so that the client does not wait here itself: any sleeping has to happen in the
        // system call above, or a missing wake-up would go unnoticed.
        client.poll(0ms);
    }
    ASSERT_TRUE(all_done());
    for (auto const& r : requests)
        EXPECT_EQ(r->error(), WebError::None);
    EXPECT_EQ(waits_that_ran_out, 0);
    WaitSet after;
    client.watch(after);
    // The descriptors of finished transfers are no longer named, so they can't wake an idle loop.
    EXPECT_TRUE(after.fds.empty());
}
