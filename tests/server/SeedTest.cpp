// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "BackendTest.h"
#include "PostgresInstance.h"
#include "platform/gfx/Codec.h"
#include "platform/gfx/ImageOps.h"
#include "server/core/PicturePaths.h"
#include "server/seed/Importer.h"
#include "server/seed/SampleCollection.h"
#include "server/seed/Vocabulary.h"
#include "server/seed/WallpaperPainter.h"
#include "server/store/StoreOpener.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

namespace lumora::server {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Checks the seeding and import of picture collections from the words up to the finished files and
// records. The first tests look at the vocabulary and the painter alone, in memory. The others run
// a whole seed or import into a temporary folder, then open the store and decode the written files
// to confirm that both agree. An import builds on an earlier seed, whose pictures decide the next
// free identifier. Problems reach the tests in two ways, as a result for the run and as lines
// passed to a report callback, and both are checked.
std::optional<gfx::Image> read_picture(std::filesystem::path const& file)
{
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration. A file that cannot be opened gives no bytes, so a missing file and a damaged
    // one both end at the decoder.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto image = gfx::decode_image(bytes);
    if (!image) {
        return std::nullopt;
    }
    return std::move(*image);
}

// Averages red, green and blue and skips the fourth byte of each pixel. Pixels (10, 20, 30) and
// (30, 40, 50) give (20, 30, 40). The image needs at least one pixel, since an empty one would
// divide zero by zero.
std::array<double, 3> mean_colour(gfx::Image const& image)
{
    std::array<double, 3> sum {};
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
        for (std::size_t c = 0; c < 3; ++c) {
            sum[c] += image.rgba[i + c];
        }
    }
    std::size_t const pixels = image.rgba.size() / 4;
    for (auto& v : sum) {
        v /= static_cast<double>(pixels);
    }
    return sum;
}

TEST(ServerSeed, SixtyPicturesGiveEachSceneAndColourTenTimesAndAFewRareWords)
{
    // Looking up a word that never occurred yields 0, so a scene or colour missing from the sixty
    // pictures fails the comparison with 10 instead of going unnoticed.
    std::map<std::string, int> counts;
    for (std::int32_t id = 1; id <= 60; ++id) {
        for (auto const& word : Vocabulary::keywords(Vocabulary::look(id))) {
            ++counts[word];
        }
    }
    for (int i = 0; i < Vocabulary::scenes; ++i) {
        EXPECT_EQ(counts[std::string(Vocabulary::scene_word(i))], 10) << Vocabulary::scene_word(i);
    }
    for (int i = 0; i < Vocabulary::colours; ++i) {
        EXPECT_EQ(counts[std::string(Vocabulary::colour_word(i))], 10) << Vocabulary::colour_word(i);
    }
    int rare = 0;
    for (auto const& [word, count] : counts) {
        // Scene and colour words stand at 10 by now, so with the checks above passing, what falls
        // below 5 comes from the remaining words.
        rare += count < 5 ? 1 : 0;
    }
    EXPECT_GE(rare, 3);

    auto const words = Vocabulary::all_words();
    EXPECT_GE(words.size(), 36u);
    EXPECT_LE(words.size(), 44u);
    // A set drops duplicates, so equal sizes mean that no word is listed twice.
    EXPECT_EQ(std::set<std::string_view>(words.begin(), words.end()).size(), words.size());
    for (auto word : words) {
        SCOPED_TRACE(std::string(word));
        // Fatal, because the next lines read the first letter and the rest of the word.
        ASSERT_GE(word.size(), 2u);
        EXPECT_TRUE(word[0] >= 'A' && word[0] <= 'Z');
        for (char c : word.substr(1)) {
            EXPECT_TRUE(c >= 'a' && c <= 'z');
        }
    }
}

TEST(ServerSeed, NeighbouringPicturesDifferClearlyInMeanColourAndEachIsDrawnTheSameEveryTime)
{
    for (SetKind kind : { SetKind::Phone, SetKind::Tablet }) {
        // One twelfth of the full pictures, rounded: 720 x 1280 becomes 60 x 107 and 1280 x 800
        // becomes 107 x 67. The mean colour can be judged at this size without painting in full.
        auto const size = kind == SetKind::Phone ? std::pair { 60, 107 } : std::pair { 107, 67 };
        std::array<double, 3> previous {};
        // Runs to 61 so that the step from the sixtieth picture to the one after it is compared as
        // well.
        for (std::int32_t id = 1; id <= 61; ++id) {
            SCOPED_TRACE(std::to_string(id) + (kind == SetKind::Phone ? " phone" : " tablet"));
            auto const look = Vocabulary::look(id);
            auto const image = WallpaperPainter::paint(look, size.first, size.second, 1000 + id);
            auto const mean = mean_colour(image);
            if (id > 1) {
                // Straight-line distance between two mean colours. Differences of 20, 20 and 10
                // give exactly 30, which is not enough.
                double const distance = std::hypot(mean[0] - previous[0], mean[1] - previous[1], mean[2] - previous[2]);
                EXPECT_GT(distance, 30.0);
            }
            previous = mean;
            // Pictures 20, 40 and 60 are painted a second time with the same arguments and must
            // match byte for byte.
            if (id % 20 == 0) {
                EXPECT_EQ(WallpaperPainter::paint(look, size.first, size.second, 1000 + id).rgba, image.rgba);
            }
        }
    }
}

// The seed and the import write to either store.
class ServerSeedAndImport : public testing::BackendTest {
protected:
    // A SQLite file in `dir` or a fresh PostgreSQL database.
    std::filesystem::path store_location(lumora::testing::TempDir const& dir)
    {
        if (backend() == testing::Backend::Sqlite) {
            return dir / "store.sqlite";
        }
        auto* postgres = testing::PostgresInstance::shared();
        return postgres->uri(postgres->fresh_database());
    }
    static Result<std::unique_ptr<CatalogStore>, StoreError> open(std::filesystem::path const& db)
    {
        // The explanation is dropped here; callers see only the error in the result.
        std::string why;
        return open_store(db.string(), 2, why);
    }
};

TEST_P(ServerSeedAndImport, MakesACollectionOnceAndASecondRunChangesNothing)
{
    lumora::testing::TempDir dir;
    SeedOptions options;
    options.root = dir / "root";
    options.db = store_location(dir);
    options.pictures = 3;
    options.threads = 2;
    std::vector<std::string> reports;
    auto const report = [&](std::string const& line) { reports.push_back(line); };

    auto const first = seed_collection(options, report);
    ASSERT_TRUE(first.ok()) << ::testing::PrintToString(reports);
    // Three pictures for the phone set and three for the tablet set.
    EXPECT_EQ(first->records_added, 6u);

    struct Expected {
        SetKind kind;
        PictureSize size;
        int width;
        int height;
    };
    // Thumbnails are a third of the full size, rounded to the nearest pixel: 1280 / 3 is 426.67
    // and gives 427, 800 / 3 is 266.67 and gives 267.
    Expected const sizes[] = {
        { SetKind::Phone, PictureSize::Full, 720, 1280 },
        { SetKind::Phone, PictureSize::Thumbnail, 240, 427 },
        { SetKind::Tablet, PictureSize::Full, 1280, 800 },
        { SetKind::Tablet, PictureSize::Thumbnail, 427, 267 },
    };
    for (auto const& expected : sizes) {
        for (std::int32_t id = 1; id <= 3; ++id) {
            auto const file = options.root / PicturePaths::picture_file("Lumora", expected.kind, expected.size, id);
            SCOPED_TRACE(file.string());
            auto const picture = read_picture(file);
            ASSERT_TRUE(picture.has_value());
            EXPECT_EQ(picture->width, expected.width);
            EXPECT_EQ(picture->height, expected.height);
        }
    }
    auto store = open(options.db);
    ASSERT_TRUE(store.ok());
    for (SetKind kind : { SetKind::Phone, SetKind::Tablet }) {
        auto set = (*store)->find_set(std::string("Lumora") + std::string(table_suffix(kind)));
        ASSERT_TRUE(set.ok() && set->has_value());
        auto snapshot = (*store)->snapshot(**set);
        ASSERT_TRUE(snapshot.ok());
        ASSERT_EQ(snapshot->pictures.size(), 3u);
        for (auto const& picture : snapshot->pictures) {
            // The stored keywords must be those the vocabulary derives from the identifier alone,
            // and the inner loop then asks for a readable symbol picture for each of them.
            EXPECT_EQ(picture.keys, Vocabulary::keywords(Vocabulary::look(picture.id)));
            for (auto const& keyword : picture.keys) {
                EXPECT_TRUE(read_picture(options.root / PicturePaths::symbol_file("Lumora", keyword)).has_value())
                    << keyword;
            }
        }
    }
    EXPECT_TRUE(read_picture(options.root / PicturePaths::all_photos_symbol("Lumora")).has_value());
    EXPECT_EQ(dir.read("root/OtherGames.txt"), "https://apps.lumora.example/");

    // A like made meanwhile survives a second seed, which draws nothing and adds nothing.
    auto phone = (*store)->find_set("Lumorafull");
    // Made through the store that is still open, between the two seeds. If the second seed rewrote
    // its records, this like would be lost and the final comparison would fail.
    auto const liked = (*store)->change_likes(**phone, 2, +1);
    ASSERT_TRUE(liked.ok() && liked->has_value());
    auto const again = seed_collection(options, report);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again->files_made, 0u);
    EXPECT_EQ(again->records_added, 0u);
    auto const after = (*store)->picture(**phone, 2);
    ASSERT_TRUE(after.ok() && after->has_value());
    EXPECT_EQ((*after)->likes, **liked);
    // The list has collected lines from both runs, so this also shows that a seed without problems
    // reports nothing.
    EXPECT_TRUE(reports.empty()) << ::testing::PrintToString(reports);
}

// The middle of a picture, reduced to a few cells: two pictures that show the same scene at the
// same scale give nearly the same cells, whatever their shapes.
gfx::Image centre_cells(gfx::Image const& picture)
{
    // The window must fit inside both full sizes, or the crop offsets would turn negative. It
    // starts at (180, 440) in the 720 x 1280 picture and at (460, 200) in the 1280 x 800 one.
    // Reduced to 18 x 20, each cell stands for 20 x 20 pixels, which evens out small differences
    // from JPEG coding.
    constexpr int width = 360;
    constexpr int height = 400;
    auto const middle = gfx::crop(picture, (picture.width - width) / 2, (picture.height - height) / 2, width, height);
    return gfx::resize(middle, 18, 20);
}

// Averages over all four bytes of a pixel. Where the fourth is equal in both images it adds
// nothing, so a difference of 8 in red, green and blue gives 6. Both images must have the same
// non-zero size, as the results of centre_cells do.
double mean_difference(gfx::Image const& a, gfx::Image const& b)
{
    double sum = 0;
    for (std::size_t i = 0; i < a.rgba.size(); ++i) {
        sum += std::abs(static_cast<int>(a.rgba[i]) - static_cast<int>(b.rgba[i]));
    }
    return sum / static_cast<double>(a.rgba.size());
}

TEST(ServerSeed, ThePhoneAndTheTabletPictureOfAnIdentifierAreOnePictureWithTheSameKeywords)
{
    lumora::testing::TempDir dir;
    SeedOptions options;
    options.root = dir / "root";
    options.db = dir / "store" / "store.sqlite"; // a folder not made yet: the store makes it
    options.pictures = 3;
    options.threads = 2;
    // The callback turns any reported line into a test failure, so problems that do not fail the
    // whole seed are caught too.
    ASSERT_TRUE(seed_collection(options, [](std::string const& line) { ADD_FAILURE() << line; }).ok());

    std::string why;
    auto store = open_store(options.db.string(), 2, why);
    ASSERT_TRUE(store.ok()) << why;
    auto phone = (*store)->find_set("Lumorafull");
    auto tablet = (*store)->find_set("Lumorawide");
    ASSERT_TRUE(phone.ok() && phone->has_value() && tablet.ok() && tablet->has_value());
    // Keeps the cells of the tablet pictures in identifier order, so identifier n is at index n -
    // 1.
    std::vector<gfx::Image> tablet_cells;
    for (std::int32_t id = 1; id <= 3; ++id) {
        SCOPED_TRACE(id);
        auto const phone_record = (*store)->picture(**phone, id);
        auto const tablet_record = (*store)->picture(**tablet, id);
        ASSERT_TRUE(phone_record.ok() && phone_record->has_value() && tablet_record.ok() && tablet_record->has_value());
        EXPECT_EQ((*phone_record)->keys, (*tablet_record)->keys);

        auto const tall
            = read_picture(options.root / PicturePaths::picture_file("Lumora", SetKind::Phone, PictureSize::Full, id));
        auto const wide
            = read_picture(options.root / PicturePaths::picture_file("Lumora", SetKind::Tablet, PictureSize::Full, id));
        ASSERT_TRUE(tall && wide);
        auto const tall_cells = centre_cells(*tall);
        tablet_cells.push_back(centre_cells(*wide));
        // Under 4 of 255 steps on average counts as the same picture, leaving room for coding
        // losses at the two shapes.
        EXPECT_LT(mean_difference(tall_cells, tablet_cells.back()), 4.0);
        if (id > 1) {
            // The measure tells pictures apart: the previous identifier's is far from this one.
            EXPECT_GT(mean_difference(tall_cells, tablet_cells[static_cast<std::size_t>(id - 2)]), 20.0);
        }
    }
}

TEST(ServerSeed, RefusesACollectionWordOrOtherAppsAddressThatCannotBeUsed)
{
    lumora::testing::TempDir dir;
    struct Case {
        std::string collection;
        std::string address;
        SeedError error;
    };
    // Each row spoils one value and keeps the other usable, so the expected error can only come
    // from that one. An address needs https and a host and may hold no space or line break; the
    // collection word may not be empty or contain a path.
    Case const cases[] = {
        { "Lu/mora", "https://apps.lumora.example/", SeedError::BadCollection },
        { "../x", "https://apps.lumora.example/", SeedError::BadCollection },
        { "", "https://apps.lumora.example/", SeedError::BadCollection },
        { "Lumora", "http://apps.lumora.example/", SeedError::BadAddress },
        { "Lumora", "https://", SeedError::BadAddress },
        { "Lumora", "https:///path", SeedError::BadAddress },
        { "Lumora", "https://apps.lumora.example/a b", SeedError::BadAddress },
        { "Lumora", "https://apps.lumora.example/\n", SeedError::BadAddress },
        { "Lumora", "javascript:alert(1)", SeedError::BadAddress },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.collection + " " + c.address);
        SeedOptions options;
        options.root = dir / "root";
        options.db = dir / "store.sqlite";
        options.collection = c.collection;
        options.other_apps_url = c.address;
        options.pictures = 1;
        auto const result = seed_collection(options, [](std::string const&) {});
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error(), c.error);
    }
    // The refusals come before any work: not even the root folder has been made.
    EXPECT_FALSE(std::filesystem::exists(dir / "root"));
}

TEST_P(ServerSeedAndImport, ImportAddsGoodLinesUnderTheNextIdentifiersAndReportsEachBadLine)
{
    lumora::testing::TempDir dir;
    SeedOptions seed;
    seed.root = dir / "root";
    seed.db = store_location(dir);
    seed.pictures = 2;
    seed.threads = 1;
    ASSERT_TRUE(seed_collection(seed, [](std::string const&) {}).ok());

    // Two plain pictures, one far smaller than the target sizes and one much wider than either
    // shape, so the import has to enlarge the first and crop the second.
    auto const png = gfx::encode_png(gfx::Image::filled(50, 30, 200, 40, 90));
    auto const jpeg = gfx::encode_jpeg(gfx::Image::filled(1800, 300, 20, 160, 90));
    ASSERT_TRUE(png.ok() && jpeg.ok());
    dir.write("in/small.png", std::string(png->begin(), png->end()));
    dir.write("in/wide.jpg", std::string(jpeg->begin(), jpeg->end()));
    dir.write("in/broken.jpg", "\xFF\xD8 this is not a picture");
    auto const manifest = dir.write("in/list.csv",
                                    "small.png,Sea,Harbour Lights,Calm\n"
                                    "missing.jpg,Sea,Night,Blue\n"
                                    "broken.jpg,Sea,Night,Blue\n"
                                    "wide.jpg,Sea;Night,Blue,Gold\n"
                                    "wide.jpg,Sea,Nig\x01ht,Gold\n"
                                    "wide.jpg,Sea,Night\n"
                                    "\"wide.jpg,Sea,Night,Blue\n"
                                    "\n"
                                    "\"" + (dir / "in/wide.jpg").string()
                                        + "\",\"Dune, Far\",Gold,Deep\r\n");
    ImportOptions options { seed.root, seed.db, "Lumora", manifest };
    std::vector<std::string> reports;
    auto const result = import_pictures(options, [&](std::string const& line) { reports.push_back(line); });
    ASSERT_TRUE(result.ok());
    // Counts manifest lines, not records: each good line adds a record to both sets. The seed used
    // identifiers 1 and 2, so the two imports get 3 and 4, with no gaps left by the bad lines
    // between them.
    EXPECT_EQ(result->imported, 2u);
    EXPECT_EQ(result->skipped, 6u);
    EXPECT_EQ(result->first_id, 3);
    EXPECT_EQ(result->last_id, 4);
    ASSERT_EQ(reports.size(), 6u) << ::testing::PrintToString(reports);
    for (int line = 2; line <= 7; ++line) {
        // rfind with position 0 tests for a prefix. The report for manifest line n is at index n -
        // 2, so this checks the order as well as the numbers.
        EXPECT_EQ(reports[static_cast<std::size_t>(line - 2)].rfind("line " + std::to_string(line) + ": ", 0), 0u)
            << reports[static_cast<std::size_t>(line - 2)];
    }

    auto store = open(seed.db);
    ASSERT_TRUE(store.ok());
    for (auto const table : { "Lumorafull", "Lumorawide" }) {
        auto set = (*store)->find_set(table);
        ASSERT_TRUE(set.ok() && set->has_value());
        auto const third = (*store)->picture(**set, 3);
        auto const fourth = (*store)->picture(**set, 4);
        ASSERT_TRUE(third.ok() && third->has_value() && fourth.ok() && fourth->has_value());
        EXPECT_EQ((*third)->keys, (std::array<std::string, 3> { "Sea", "Harbour Lights", "Calm" }));
        EXPECT_EQ((*fourth)->keys, (std::array<std::string, 3> { "Dune, Far", "Gold", "Deep" }));
        EXPECT_EQ((*third)->likes, 0);
    }
    auto const phone
        = read_picture(seed.root / PicturePaths::picture_file("Lumora", SetKind::Phone, PictureSize::Full, 3));
    auto const tablet_small
        = read_picture(seed.root / PicturePaths::picture_file("Lumora", SetKind::Tablet, PictureSize::Thumbnail, 4));
    ASSERT_TRUE(phone && tablet_small);
    EXPECT_EQ(std::pair(phone->width, phone->height), std::pair(720, 1280));
    EXPECT_EQ(std::pair(tablet_small->width, tablet_small->height), std::pair(427, 267));
    // The middle of the wide picture, its colour kept.
    auto const mean = mean_colour(*tablet_small);
    // The source has 160 in green; the tolerance of 4 allows for two rounds of JPEG coding and the
    // scaling between them.
    EXPECT_NEAR(mean[1], 160, 4);
    // A keyword that is new to the collection gets its symbol picture during the import.
    EXPECT_TRUE(read_picture(seed.root / PicturePaths::symbol_file("Lumora", "Harbour Lights")).has_value());
}

// A file that cannot be written is reported with the system's reason, here a file standing where
// a folder should be (root may write anywhere, so permissions would not show it).
TEST(ServerSeed, SaysWhyAFileCannotBeWritten)
{
    lumora::testing::TempDir dir;
    auto const blocker = dir.write("blocker", "a file where a folder should be");
    // Copied into a string at once, because a later strerror call may overwrite the buffer it
    // returns. Taking the text from the system keeps the test independent of its wording.
    std::string const not_a_folder = std::strerror(ENOTDIR);
    auto const picture = gfx::Image::filled(8, 8, 10, 20, 30);

    // The folder "fine" does not exist yet, so this also shows that missing parent folders are
    // made.
    EXPECT_TRUE(write_jpeg(dir / "fine/a.jpg", picture, JpegUse::Full).ok());
    auto const blocked = write_jpeg(blocker / "a.jpg", picture, JpegUse::Full);
    ASSERT_FALSE(blocked.ok());
    // The flag separates two kinds of failure: here the JPEG was made and writing failed with a
    // system code, while the empty picture below fails in the encoder and leaves no file behind.
    EXPECT_TRUE(blocked.error().encoded);
    EXPECT_EQ(blocked.error().system.code, ENOTDIR);
    EXPECT_THAT(describe(blocked.error()), HasSubstr(not_a_folder));
    auto const empty = write_jpeg(dir / "empty.jpg", gfx::Image {}, JpegUse::Symbol);
    ASSERT_FALSE(empty.ok());
    EXPECT_FALSE(empty.error().encoded);
    EXPECT_EQ(describe(empty.error()), "JPEG encoding failed");
    EXPECT_FALSE(std::filesystem::exists(dir / "empty.jpg"));

    SeedOptions seed;
    seed.root = blocker;
    seed.db = dir / "store.sqlite";
    seed.pictures = 1;
    seed.threads = 1;
    std::vector<std::string> reports;
    auto const seeded = seed_collection(seed, [&](std::string const& line) { reports.push_back(line); });
    ASSERT_FALSE(seeded.ok());
    EXPECT_EQ(seeded.error(), SeedError::Files);
    // Several files are due below this root, yet the failure is reported once.
    ASSERT_EQ(reports.size(), 1u) << ::testing::PrintToString(reports);
    EXPECT_THAT(reports[0], StartsWith("cannot write " + blocker.string() + "/"));
    EXPECT_THAT(reports[0], HasSubstr(not_a_folder));

    // The pictures are drawn, but a folder stands where the other apps' address goes.
    seed.root = dir / "root";
    // Puts a folder exactly where the address file belongs, so the pictures can be written and
    // only the last step fails, this time with EISDIR.
    std::filesystem::create_directories(seed.root / PicturePaths::other_apps_file());
    reports.clear();
    auto const without_address = seed_collection(seed, [&](std::string const& line) { reports.push_back(line); });
    ASSERT_FALSE(without_address.ok());
    EXPECT_EQ(without_address.error(), SeedError::Files);
    ASSERT_EQ(reports.size(), 1u) << ::testing::PrintToString(reports);
    EXPECT_THAT(reports[0],
                StartsWith("cannot write " + (seed.root / PicturePaths::other_apps_file()).string() + ": "));
    EXPECT_THAT(reports[0], HasSubstr(std::strerror(EISDIR)));
    // The empty folder is taken away and the seed run again, which must now succeed after the
    // earlier failures and leaves a usable store for the import.
    std::filesystem::remove(seed.root / PicturePaths::other_apps_file());
    ASSERT_TRUE(seed_collection(seed, [](std::string const&) {}).ok());
    auto const png = gfx::encode_png(picture);
    ASSERT_TRUE(png.ok());
    dir.write("in/a.png", std::string(png->begin(), png->end()));
    auto const manifest = dir.write("in/list.csv", "a.png,Sea,Night,Blue\n");
    // The store is the good one and only the root is the blocking file, so the import gets as far
    // as writing its pictures.
    ImportOptions import { blocker, seed.db, "Lumora", manifest };
    reports.clear();
    auto const imported = import_pictures(import, [&](std::string const& line) { reports.push_back(line); });
    // A picture that cannot be written costs its own line and not the whole import: the run
    // succeeds and counts it as skipped.
    ASSERT_TRUE(imported.ok());
    EXPECT_EQ(imported->skipped, 1u);
    ASSERT_FALSE(reports.empty());
    EXPECT_THAT(reports[0],
                StartsWith("line 1: cannot write its pictures below " + blocker.string() + " (WallpaperPhotos/"));
    EXPECT_THAT(reports[0], HasSubstr(not_a_folder));
}

// A folder, a missing file, and a file far larger than any manifest (3 GiB, sparse: it takes no
// disk) are refused with the reason before anything is read or stored.
TEST(ServerSeed, ImportRefusesAManifestThatIsNoFileOrTooLarge)
{
    lumora::testing::TempDir dir;
    std::filesystem::create_directories(dir / "in");
    // The first line is a valid entry, so the size alone can be the reason for the refusal.
    auto const huge = dir.write("huge.csv", "a.png,Sea,Night,Blue\n");
    // The shift is done in a wide type because 3 << 30 does not fit a 32-bit int. It gives
    // 3221225472 bytes, against a limit of 67108864, which is 64 * 1024 * 1024.
    std::filesystem::resize_file(huge, std::uintmax_t { 3 } << 30);
    struct Case {
        std::filesystem::path manifest;
        std::string report;
    } const cases[] = {
        { dir / "in", "cannot read the manifest " + (dir / "in").string() },
        { dir / "missing.csv", "cannot read the manifest " + (dir / "missing.csv").string() },
        { huge, "cannot read the manifest " + huge.string() + ": too large (3221225472 bytes, at most 67108864)" },
    };
    for (auto const& c : cases) {
        std::vector<std::string> reports;
        ImportOptions options { dir / "root", dir / "store.sqlite", "Lumora", c.manifest };
        auto const result = import_pictures(options, [&](std::string const& line) { reports.push_back(line); });
        ASSERT_FALSE(result.ok()) << c.manifest;
        EXPECT_EQ(result.error(), ImportError::NoManifest);
        // Compares the whole list, so there must be exactly one report with exactly this text.
        EXPECT_EQ(reports, std::vector<std::string> { c.report });
    }
    // The manifest is checked before the store is opened, so a refused import does not leave an
    // empty database behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "store.sqlite"));
}

LUMORA_ON_EVERY_BACKEND(ServerSeedAndImport);

}
}
