// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// Pictures at any size: originals imported from large sources drawn here with fine detail, then
// cut and scaled by the real server over HTTP.
#include "BackendTest.h"
#include "TestClient.h"
#include "TestServer.h"
#include "platform/gfx/Codec.h"
#include "protocol/SizedPicture.h"
#include "server/core/OriginalFiles.h"
#include "server/fit/RenderCache.h"
#include "server/seed/Importer.h"
#include "server/seed/SampleCollection.h"
#include "server/store/StoreOpener.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <future>
#include <thread>

namespace lumora::server::testing {
namespace {

using protocol::PixelSize;
using protocol::SizedPicturePath;
using ::testing::HasSubstr;

struct Rgb {
    int r, g, b;
};
constexpr Rgb k_red { 255, 0, 0 }, k_green { 0, 255, 0 }, k_blue { 0, 0, 255 };

// Fine detail everywhere a cut can reach: a grating of one-pixel black and white columns (which
// a good filter turns into even grey when it shrinks it, and a poor one into stripes), a red band
// down the left tenth, a blue one down the right tenth and a green one along the top 300 rows, all
// with sharp edges, so where a cut begins shows in the colour of its edges.
gfx::Image draw_fixture(int width, int height)
{
    gfx::Image image { width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4) };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            auto* p = image.pixel(x, y);
            Rgb c = x % 2 ? Rgb { 255, 255, 255 } : Rgb { 0, 0, 0 };
            if (x < width / 10) {
                c = k_red;
            } else if (x >= width - width / 10) {
                c = k_blue;
            } else if (y < 300) {
                c = k_green;
            }
            p[0] = std::uint8_t(c.r);
            p[1] = std::uint8_t(c.g);
            p[2] = std::uint8_t(c.b);
            p[3] = 255;
        }
    }
    return image;
}

bool looks(gfx::Image const& image, int x, int y, Rgb want)
{
    auto const* p = image.pixel(x, y);
    return std::abs(p[0] - want.r) < 60 && std::abs(p[1] - want.g) < 60 && std::abs(p[2] - want.b) < 60;
}

bool is_grey(gfx::Image const& image, int x, int y)
{
    auto const* p = image.pixel(x, y);
    return std::abs(p[0] - p[1]) < 30 && std::abs(p[1] - p[2]) < 30;
}

// The spread of the grey values in a square around the centre.
double spread_at_centre(gfx::Image const& image)
{
    double sum = 0, squares = 0;
    int n = 0;
    for (int y = image.height / 2 - 32; y < image.height / 2 + 32; ++y) {
        for (int x = image.width / 2 - 32; x < image.width / 2 + 32; ++x) {
            double const v = image.pixel(x, y)[1];
            sum += v;
            squares += v * v;
            ++n;
        }
    }
    double const mean = sum / n;
    return std::sqrt(squares / n - mean * mean);
}

std::string encoded(gfx::Image const& image)
{
    auto jpeg = gfx::encode_jpeg(image, 95);
    return jpeg ? std::string(jpeg->begin(), jpeg->end()) : std::string();
}

// The two sources, drawn and encoded once for the whole program.
struct Sources {
    std::string landscape = encoded(draw_fixture(6000, 4000));
    std::string portrait = encoded(draw_fixture(3000, 4500));
    static Sources const& get()
    {
        static Sources const sources;
        return sources;
    }
};

// A server over the test collection with both sources imported; their identifiers.
struct Imported {
    std::int32_t landscape = 0;
    std::int32_t portrait = 0;
};

Imported import_sources(TestServer& server)
{
    lumora::testing::TempDir in;
    in.write("landscape.jpg", Sources::get().landscape);
    in.write("portrait.jpg", Sources::get().portrait);
    auto const manifest = in.write("list.csv", "landscape.jpg,Grating,,\nportrait.jpg,Grating,,\n");
    ImportOptions options { server.root(), server.db(), "Lumora", manifest };
    auto result = import_pictures(options, [](std::string const& line) { ADD_FAILURE() << line; });
    EXPECT_TRUE(result.ok() && result->imported == 2);
    return result.ok() ? Imported { result->first_id, result->first_id + 1 } : Imported {};
}

std::optional<gfx::Image> decoded(std::string const& body)
{
    auto image = gfx::decode_image(std::span(reinterpret_cast<std::uint8_t const*>(body.data()), body.size()));
    return image ? std::optional(std::move(*image)) : std::nullopt;
}

std::string fit(std::int32_t id, std::string const& size)
{
    return "/WallpaperPhotos/LumoraPhotos/Fit/" + size + "/" + std::to_string(id) + ".jpg";
}

TEST(SizedPictures, EachSizeIsTheCentreCutOfItsShapeScaledDownNeverUp)
{
    TestServer server;
    auto const ids = import_sources(server);
    TestClient client(server.port());

    struct Probe {
        int x, y;                  // in the answer's pixels; negative from the right or bottom edge
        std::optional<Rgb> colour; // none: grey
    };
    struct Case {
        char const* what;
        bool landscape_source;
        std::string asked;
        std::string served;
        bool shrunk; // the grating is scaled down, so it must come out as even grey
        std::vector<Probe> probes;
    };
    Case const cases[] = {
        // 6000x4000 scaled by 0.64: the whole width, rows 312 to 3687: no green.
        { "landscape",
          true,
          "3840x2160",
          "3840x2160",
          true,
          { { 4, 1080, k_red }, { -5, 1080, k_blue }, { 1920, 3, {} } } },
        // The middle 2250 columns, every row: green on top, grey at the sides.
        { "portrait",
          true,
          "1440x2560",
          "1440x2560",
          true,
          { { 720, 40, k_green }, { 4, 1280, {} }, { -5, 1280, {} } } },
        // The middle 4000x4000 scaled by 0.512: 153 green rows.
        { "square",
          true,
          "2048x2048",
          "2048x2048",
          true,
          { { 1024, 40, k_green }, { 4, 1024, {} }, { 1024, 400, {} } } },
        // Larger than the original: the largest 16:9 cut it holds, at its own pixels.
        { "larger than the original",
          true,
          "7680x4320",
          "6000x3375",
          false,
          { { 4, 1600, k_red }, { -5, 1600, k_blue } } },
        // From the portrait source: too narrow for 3840, so its whole width.
        { "landscape of a portrait source",
          false,
          "3840x2160",
          "3000x1687",
          false,
          { { 4, 800, k_red }, { -5, 800, k_blue } } },
        // Scaled by 0.4267, columns 234 to 2765: the last 66 columns of the red band, 28 here.
        { "portrait of a portrait source",
          false,
          "1080x1920",
          "1080x1920",
          true,
          { { 540, 40, k_green }, { 4, 960, k_red }, { 40, 960, {} } } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        auto const answer = client.get(fit(c.landscape_source ? ids.landscape : ids.portrait, c.asked));
        ASSERT_EQ(answer.status, 200);
        EXPECT_EQ(answer.header("content-type"), "image/jpeg");
        EXPECT_EQ(answer.header("x-lumora-served-size"), c.served);
        EXPECT_EQ(answer.header("x-lumora-original-size"), c.landscape_source ? "6000x4000" : "3000x4500");
        EXPECT_FALSE(answer.header("etag").empty());
        EXPECT_FALSE(answer.header("last-modified").empty());
        EXPECT_EQ(answer.header("cache-control"), "public, max-age=604800");
        auto const image = decoded(answer.body);
        ASSERT_TRUE(image);
        EXPECT_EQ(SizedPicturePath::size_text({ image->width, image->height }), c.served);
        for (auto const& probe : c.probes) {
            int const x = probe.x < 0 ? image->width + probe.x : probe.x;
            int const y = probe.y < 0 ? image->height + probe.y : probe.y;
            SCOPED_TRACE(::testing::Message() << "at " << x << "," << y);
            EXPECT_TRUE(probe.colour ? looks(*image, x, y, *probe.colour) : is_grey(*image, x, y));
        }
        if (c.shrunk) {
            EXPECT_LT(spread_at_centre(*image), 12.0) << "the grating shows as stripes: a poor filter";
            int const middle = image->pixel(image->width / 2, image->height / 2)[1];
            EXPECT_NEAR(middle, 128, 24);
        }
    }

    struct Refusal {
        std::string path;
        long status;
    };
    Refusal const refusals[] = {
        { fit(ids.landscape, "63x100"), 400 },
        { fit(ids.landscape, "7681x100"), 400 },
        { fit(ids.landscape, "6000x7000"), 400 }, // 42 megapixels
        { fit(ids.landscape, "0640x480"), 400 },
        { fit(ids.landscape, "640x480x2"), 400 },
        { "/WallpaperPhotos/LumoraPhotos/Fit/640x480/x.jpg", 400 },
        { fit(1, "640x480"), 404 },  // a picture of a collection made before originals were kept
        { fit(99, "640x480"), 404 }, // no picture at all
        { "/WallpaperPhotos/OtherPhotos/Fit/640x480/" + std::to_string(ids.landscape) + ".jpg", 404 },
    };
    for (auto const& refusal : refusals) {
        SCOPED_TRACE(refusal.path);
        EXPECT_EQ(client.get(refusal.path).status, refusal.status);
    }
    // The sets of the collection are served as before.
    EXPECT_EQ(client.get("/WallpaperPhotos/LumoraPhotos/PhoneOrginal/LumoraFull%20(1).jpg").body,
              "\xFF\xD8phone-full-1");
}

TEST(SizedPictures, AnAnswerIsRevalidatedAndASecondRequestComesFromTheCache)
{
    TestServer server;
    auto const ids = import_sources(server);
    TestClient client(server.port());

    auto const first = client.get(fit(ids.landscape, "1920x1080"));
    ASSERT_EQ(first.status, 200);
    auto const unchanged = client.get(fit(ids.landscape, "1920x1080"), { "If-None-Match: " + first.header("etag") });
    EXPECT_EQ(unchanged.status, 304);
    EXPECT_EQ(unchanged.body, "");
    EXPECT_EQ(unchanged.header("etag"), first.header("etag"));
    EXPECT_EQ(unchanged.header("x-lumora-served-size"), "1920x1080");
    auto const other_size = client.get(fit(ids.landscape, "1920x1200"), { "If-None-Match: " + first.header("etag") });
    EXPECT_EQ(other_size.status, 200);
    EXPECT_NE(other_size.header("etag"), first.header("etag"));

    // The render lies in the cache folder; marking the kept file in place shows that the next
    // answer is sent from it rather than rendered again.
    std::vector<std::filesystem::path> kept;
    for (auto const& entry : std::filesystem::directory_iterator(server.root() / ".sized")) {
        kept.push_back(entry.path());
    }
    ASSERT_EQ(kept.size(), 2u);
    for (auto const& file : kept) {
        int const fd = ::open(file.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, "KEPT", 4, 0), 4);
        ::close(fd);
    }
    auto const again = client.get(fit(ids.landscape, "1920x1080"));
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(again.body.size(), first.body.size());
    EXPECT_EQ(again.body.substr(0, 4), "KEPT");
    EXPECT_EQ(again.header("etag"), first.header("etag"));
    // Static files are not the cache: its folder is never served.
    auto const name = kept.front().filename().string();
    EXPECT_EQ(client.get("/.sized/" + name).status, 404);

    // The original itself, byte for byte.
    auto const original = client.get(SizedPicturePath::original_address("Lumora", ids.portrait));
    EXPECT_EQ(original.status, 200);
    EXPECT_EQ(original.header("content-type"), "image/jpeg");
    EXPECT_EQ(original.header("x-lumora-original-size"), "3000x4500");
    EXPECT_TRUE(original.body == Sources::get().portrait);
    EXPECT_EQ(client
                  .get(SizedPicturePath::original_address("Lumora", ids.portrait),
                       { "If-None-Match: " + original.header("etag") })
                  .status,
              304);
    EXPECT_EQ(client.get(SizedPicturePath::original_address("Lumora", 1)).status, 404);
}

TEST(SizedPictures, RendersBeyondTheQueueAreRefusedWith503AndRetryAfter)
{
    SizedPictureOptions sized;
    sized.render_threads = 1;
    sized.renders_waiting = 1;
    TestServer server({}, TestServer::token, Backend::Sqlite, sized);
    auto const ids = import_sources(server);

    // Sixteen sizes at once, each a render of the 6000x4000 original at nearly its own size: one
    // runs, one waits, and the rest would have to arrive spread over fourteen renders' time to find
    // room (so a loaded machine that delays some requests still refuses others).
    std::vector<std::string> sizes;
    for (int i = 0; i < 16; ++i)
        sizes.push_back(std::to_string(4000 + 200 * i) + "x" + std::to_string(3000 + 60 * i));
    std::vector<std::future<HttpAnswer>> answers;
    answers.reserve(sizes.size());
    for (auto const& size : sizes) {
        answers.push_back(std::async(std::launch::async, [&server, &ids, size] {
            TestClient client(server.port());
            return client.get(fit(ids.landscape, size));
        }));
    }
    int served = 0, refused = 0;
    std::string refused_size;
    for (std::size_t i = 0; i < answers.size(); ++i) {
        auto const answer = answers[i].get();
        if (answer.status == 503) {
            ++refused;
            refused_size = sizes[i];
            EXPECT_EQ(answer.header("retry-after"), "1");
        } else {
            EXPECT_EQ(answer.status, 200);
            ++served;
        }
    }
    EXPECT_GE(served, 2);
    EXPECT_GE(refused, 1);
    // Once the queue is free, the refused size is rendered.
    TestClient client(server.port());
    EXPECT_EQ(client.get(fit(ids.landscape, refused_size)).status, 200);
}

TEST(RenderCache, TheLeastRecentlyUsedGoesFirstAndTheFolderIsReadBackAtStart)
{
    lumora::testing::TempDir dir;
    std::string const hundred(100, 'x');
    auto const bytes = std::span(reinterpret_cast<std::uint8_t const*>(hundred.data()), hundred.size());
    {
        RenderCache cache(dir / "cache", 300);
        ASSERT_TRUE(cache.usable());
        ASSERT_TRUE(cache.add("a", bytes));
        ASSERT_TRUE(cache.add("b", bytes));
        ASSERT_TRUE(cache.add("c", bytes));
        EXPECT_TRUE(cache.find("a")); // a is now the most recent; b the least
        auto const d = cache.add("d", bytes);
        ASSERT_TRUE(d);
        EXPECT_FALSE(cache.find("b"));
        EXPECT_FALSE(std::filesystem::exists(dir / "cache/b.jpg"));
        EXPECT_TRUE(cache.find("a") && cache.find("c") && cache.find("d"));
        EXPECT_EQ(cache.bytes_held(), 300u);
        // A file removed from outside is a miss, not an error.
        std::filesystem::remove(dir / "cache/c.jpg");
        RenderCache again(dir / "cache", 300);
        EXPECT_EQ(again.bytes_held(), 200u);
    }
    // A smaller cap at start drops the oldest files.
    std::filesystem::last_write_time(dir / "cache/a.jpg",
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    RenderCache smaller(dir / "cache", 100);
    EXPECT_FALSE(smaller.find("a"));
    EXPECT_TRUE(smaller.find("d"));
    EXPECT_FALSE(std::filesystem::exists(dir / "cache/a.jpg"));
}

// On both stores: the originals' sizes are read from PostgreSQL as from SQLite.
class ServerImport : public BackendTest { };

TEST_P(ServerImport, TooLargeSourcesAreRefusedWholeAndOlderPicturesMayGetTheirOriginals)
{
    TestServer server;
    lumora::testing::TempDir in;
    // The header of a PNG of 12000x9000 pixels (108 megapixels), never decoded.
    std::string huge_png = "\x89PNG\r\n\x1A\n";
    huge_png += std::string("\0\0\0\x0DIHDR", 8);
    huge_png += std::string("\0\0\x2E\xE0\0\0\x23\x28\x08\x02\0\0\0", 13);
    huge_png += std::string(4, '\0');
    in.write("huge.png", huge_png);
    in.write("tall.jpg", encoded(gfx::Image::filled(16, 16385, 10, 20, 30)));
    auto png = gfx::encode_png(gfx::Image::filled(800, 600, 10, 200, 30));
    ASSERT_TRUE(png);
    in.write("old.png", std::string(png->begin(), png->end()));
    auto const manifest = in.write("list.csv",
                                   "huge.png,Sea,,\n"
                                   "tall.jpg,Sea,,\n"
                                   "old.png,,,,2\n"
                                   "old.png,,,,2\n"
                                   "old.png,,,,7\n" // in the phone set only
                                   "old.png,,,,x\n");
    std::vector<std::string> reports;
    ImportOptions options { server.root(), server.db(), "Lumora", manifest };
    auto const result = import_pictures(options, [&](std::string const& line) { reports.push_back(line); });
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result->imported, 0u);
    EXPECT_EQ(result->originals_added, 1u);
    EXPECT_EQ(result->skipped, 5u);
    ASSERT_EQ(reports.size(), 5u) << ::testing::PrintToString(reports);
    EXPECT_THAT(reports[0], HasSubstr("12000x9000 pixels: more than 100 megapixels"));
    EXPECT_THAT(reports[1], HasSubstr("16x16385 pixels: more than 16384 on a side"));
    EXPECT_THAT(reports[2], HasSubstr("picture 2 has an original already"));
    EXPECT_THAT(reports[3], HasSubstr("no picture 7 in both sets"));
    EXPECT_THAT(reports[4], HasSubstr("not an identifier"));
    // Nothing of the refused sources is kept: no new identifier, no original beside picture 2's.
    EXPECT_EQ(*server.store().highest_id(server.phone()), 7);
    std::vector<std::string> originals;
    for (auto const& entry :
         std::filesystem::directory_iterator(server.root() / "WallpaperPhotos/LumoraPhotos/Originals")) {
        originals.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(originals, std::vector<std::string> { "2.png" });
    EXPECT_EQ(*server.store().original("Lumora", 2), (OriginalRecord { 2, 800, 600, OriginalFormat::Png }));

    // Its sets stay as they were; sizes of it are served now, the original as PNG.
    TestClient client(server.port());
    EXPECT_EQ(client.get("/WallpaperPhotos/LumoraPhotos/PhoneOrginal/LumoraFull%20(1).jpg").status, 200);
    auto const sized = client.get(fit(2, "1280x720"));
    EXPECT_EQ(sized.status, 200);
    EXPECT_EQ(sized.header("x-lumora-served-size"), "800x450");
    auto const original = client.get(SizedPicturePath::original_address("Lumora", 2));
    EXPECT_EQ(original.header("content-type"), "image/png");
    EXPECT_TRUE(original.body == std::string(png->begin(), png->end()));
}

LUMORA_ON_EVERY_BACKEND(ServerImport);

TEST(ServerSeed, TheSampleKeepsAnOriginalLargeEnoughForA4kMonitorInEitherShape)
{
    lumora::testing::TempDir dir;
    SeedOptions seed;
    seed.root = dir / "root";
    seed.db = dir / "store.sqlite";
    seed.pictures = 1;
    seed.threads = 1;
    ASSERT_TRUE(seed_collection(seed, [](std::string const& line) { ADD_FAILURE() << line; }).ok());
    std::string why;
    auto store = open_store(seed.db.string(), 1, why);
    ASSERT_TRUE(store.ok()) << why;
    EXPECT_EQ(*(*store)->original("Lumora", 1), (OriginalRecord { 1, 3840, 3840, OriginalFormat::Jpeg }));
    std::string const original
        = dir.read((std::filesystem::path("root") / original_file("Lumora", 1, OriginalFormat::Jpeg)).string());
    auto const image = decoded(original);
    ASSERT_TRUE(image);
    EXPECT_EQ(std::pair(image->width, image->height), std::pair(3840, 3840));
    for (auto const size : { PixelSize { 3840, 2160 }, PixelSize { 2160, 3840 } }) {
        EXPECT_EQ(SizedPicturePath::served_size({ image->width, image->height }, size), size);
    }
}

}
}
