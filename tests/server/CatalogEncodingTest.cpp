// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "TestClient.h"
#include "TestServer.h"

#include <gtest/gtest.h>

#include <zlib.h>

namespace lumora::server::testing {
namespace {

std::string const k_catalog = "/WallpaperPhotos/LumoraPhotos/Phone.json";

std::string gunzip(std::string const& data)
{
    z_stream stream {};
    inflateInit2(&stream, 15 + 16);
    std::string out(std::size_t { 64 } * 1024, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    auto const result = inflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    inflateEnd(&stream);
    return result == Z_STREAM_END ? out : "not gzip";
}

TEST(ServerCatalogEncoding, ACatalogGoesGzippedToWhoTakesItUnderItsOwnTagAndPlainToOthers)
{
    TestServer server;
    TestClient client(server.port());
    auto const plain = client.get(k_catalog);
    ASSERT_EQ(plain.status, 200);
    EXPECT_EQ(plain.header("content-encoding"), "");
    EXPECT_EQ(plain.header("vary"), "Accept-Encoding");
    EXPECT_EQ(plain.header("cache-control"), "no-cache");

    struct Case {
        char const* accept;
        bool gzipped;
    };
    Case const cases[] = {
        { "gzip", true },      { "br;q=1.0, GZIP;q=0.5", true }, { "*", true },
        { "gzip;q=0", false }, { "gzip;q=0.000", false },        { "identity", false },
        { "deflate", false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.accept);
        auto const answer = client.get(k_catalog, { std::string("Accept-Encoding: ") + c.accept });
        ASSERT_EQ(answer.status, 200);
        EXPECT_EQ(answer.header("content-encoding"), c.gzipped ? "gzip" : "");
        EXPECT_EQ(answer.header("vary"), "Accept-Encoding");
        EXPECT_EQ(c.gzipped ? gunzip(answer.body) : answer.body, plain.body);
        EXPECT_EQ(answer.header("etag") == plain.header("etag"), !c.gzipped);
    }
    // Each tag revalidates its own encoding; a like moves both.
    auto const gzipped = client.get(k_catalog, { "Accept-Encoding: gzip" });
    EXPECT_EQ(client.get(k_catalog, { "Accept-Encoding: gzip", "If-None-Match: " + gzipped.header("etag") }).status,
              304);
    EXPECT_EQ(client.get(k_catalog, { "If-None-Match: " + gzipped.header("etag") }).status, 200);
    ASSERT_EQ(client.post("/Sorgular/BegenArt.php", "ID=2&taploadi=Lumorafull").status, 200);
    auto const after = client.get(k_catalog, { "Accept-Encoding: gzip", "If-None-Match: " + gzipped.header("etag") });
    EXPECT_EQ(after.status, 200);
    EXPECT_NE(gunzip(after.body), plain.body);
    EXPECT_EQ(gunzip(after.body), client.get(k_catalog).body);

    EXPECT_EQ(client.get("/OtherGames.txt").header("cache-control"), "public, max-age=3600");
}

}
}
