// The disk cache: kept across instances, capped with least-recently-used eviction that spares
// pinned addresses, and damaged files dropped instead of handed out.
#include "platform/core/Log.h"
#include "platform/store/DiskCache.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

using namespace lumora;
using lumora::store::DiskCache;
using lumora::testing::TempDir;

namespace {

std::string bytes_of(char c, std::size_t n) { return std::string(n, c); }

}

TEST(DiskCache, KeepsRepliesAndTheirTagsForTheNextRun)
{
    TempDir dir;
    {
        DiskCache cache(dir.path(), 1000);
        cache.store("http://h/a.jpg", "AAAA", "\"tag-a\"");
        cache.store("http://h/b.jpg", "BB");
        cache.store("http://h/a.jpg", "AAAA2", "\"tag-a2\""); // replaces
    }
    DiskCache again(dir.path(), 1000);
    auto a = again.find("http://h/a.jpg");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->bytes, "AAAA2");
    EXPECT_EQ(a->etag, "\"tag-a2\"");
    ASSERT_TRUE(again.find("http://h/b.jpg"));
    EXPECT_FALSE(again.find("http://h/c.jpg"));
    EXPECT_EQ(again.size_bytes(), 7u);
}

TEST(DiskCache, EvictsTheLeastRecentlyUsedButNeverThePinned)
{
    TempDir dir;
    {
        DiskCache cache(dir.path(), 30);
        cache.set_pinned("favourites", { "fav" });
        cache.store("fav", bytes_of('f', 10));
        cache.store("old", bytes_of('o', 10));
        cache.store("used", bytes_of('u', 10));
        ASSERT_TRUE(cache.find("old")); // now more recent than "used"
        cache.store("new", bytes_of('n', 10));
        EXPECT_TRUE(cache.contains("fav"));
        EXPECT_TRUE(cache.contains("old"));
        EXPECT_FALSE(cache.contains("used"));
        EXPECT_TRUE(cache.contains("new"));
        EXPECT_LE(cache.size_bytes(), 30u);
    }
    // A later run with a smaller cap keeps the pin it wrote down, and evicts the rest first.
    DiskCache smaller(dir.path(), 10);
    EXPECT_TRUE(smaller.contains("fav"));
    EXPECT_EQ(smaller.entry_count(), 1u);
    EXPECT_EQ(smaller.size_bytes(), 10u);
}

TEST(DiskCache, PinnedPicturesStayEvenPastTheCapAndGoOnceUnpinned)
{
    TempDir dir;
    DiskCache cache(dir.path(), 20);
    cache.set_pinned("favourites", { "a", "b" });
    cache.set_pinned("wallpaper-home", { "c" });
    cache.store("a", bytes_of('a', 10));
    cache.store("b", bytes_of('b', 10));
    cache.store("c", bytes_of('c', 10));
    EXPECT_EQ(cache.entry_count(), 3u);
    cache.set_pinned("favourites", { "b" });
    EXPECT_FALSE(cache.contains("a"));
    EXPECT_TRUE(cache.contains("b"));
    EXPECT_TRUE(cache.contains("c"));
}

TEST(DiskCache, SharedBytesAreKeptOnceAndOutliveOneOfTheirAddresses)
{
    TempDir dir;
    DiskCache cache(dir.path(), 100);
    cache.store("one", "same");
    cache.store("two", "same");
    EXPECT_EQ(cache.size_bytes(), 4u);
    cache.remove("one");
    auto two = cache.find("two");
    ASSERT_TRUE(two);
    EXPECT_EQ(two->bytes, "same");
}

TEST(DiskCache, DamagedFilesAreDroppedNotHandedOut)
{
    TempDir dir;
    {
        DiskCache cache(dir.path(), 100);
        cache.store("flipped", "good bytes");
        cache.store("cut", "more good bytes");
        cache.store("entry", "fine");
    }
    auto blob = [&](std::string const& bytes) { return dir.path() / "blobs" / DiskCache::hash_name(bytes); };
    std::ofstream(blob("good bytes"), std::ios::binary | std::ios::trunc) << "bad! bytes";
    std::ofstream(blob("more good bytes"), std::ios::binary | std::ios::trunc) << "more";
    std::ofstream(dir.path() / "entries" / DiskCache::hash_name("entry"), std::ios::trunc) << "garbage\n";

    DiskCache cache(dir.path(), 100);
    EXPECT_FALSE(cache.find("flipped"));
    EXPECT_FALSE(cache.find("cut"));
    EXPECT_FALSE(cache.find("entry"));
    cache.flush();
    EXPECT_FALSE(std::filesystem::exists(blob("good bytes")));
    // Stored again, it is served again.
    cache.store("flipped", "good bytes");
    ASSERT_TRUE(cache.find("flipped"));
}

TEST(DiskCache, AFileTheWorkerCouldNotWriteIsForgottenWithOneLogLine)
{
    TempDir dir;
    DiskCache cache(dir.path(), 100);
    // Where the pictures go is a file, so no picture can be written there.
    std::filesystem::remove_all(dir.path() / "blobs");
    std::ofstream(dir.path() / "blobs") << "not a folder";
    Log::instance().clear();
    cache.store("a", "AAAA");
    cache.store("b", "BBBB");
    cache.flush();
    EXPECT_FALSE(cache.contains("a"));
    EXPECT_FALSE(cache.contains("b"));
    EXPECT_EQ(cache.size_bytes(), 0u);
    EXPECT_FALSE(cache.find("a"));
    auto const& lines = Log::instance().lines();
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(),
                      [](std::string const& line) { return line.starts_with("Cache: could not keep a picture"); }),
        1);
}

TEST(DiskCache, BytesOnTheirWayToDiskAreServedAndStayWhenAnotherAddressNamedThemGoes)
{
    TempDir dir;
    DiskCache cache(dir.path(), 100);
    cache.store("one", "same bytes");
    cache.store("two", "same bytes");
    cache.remove("one");
    // Whether or not the worker got there yet, the bytes are served, and the file stays.
    auto two = cache.find("two");
    ASSERT_TRUE(two);
    EXPECT_EQ(two->bytes, "same bytes");
    cache.flush();
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "blobs" / DiskCache::hash_name("same bytes")));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "entries" / DiskCache::hash_name("one")));
}
