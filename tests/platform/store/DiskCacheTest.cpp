// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The disk cache: kept across instances, capped with least-recently-used eviction that spares
// pinned addresses, and damaged files dropped instead of handed out.
#include "platform/core/Log.h"
#include "platform/store/DiskCache.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using namespace lumora;
using lumora::store::DiskCache;
using lumora::testing::TempDir;

namespace {

// Gives entries an exact size for the cap sums. Use a different letter for each entry, since equal
// bytes are stored once and would count once.
std::string bytes_of(char c, std::size_t n) { return std::string(n, c); }

}

TEST(DiskCache, KeepsRepliesAndTheirTagsForTheNextRun)
{
    TempDir dir;
    {
        // The inner scope closes this cache before the next opens, so whatever the second one
        // finds has come from the folder.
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
    // "AAAA2" and "BB" make 5 + 2 = 7; the four bytes of the replaced reply no longer count.
    EXPECT_EQ(again.size_bytes(), 7u);
}

TEST(DiskCache, EvictsTheLeastRecentlyUsedButNeverThePinned)
{
    TempDir dir;
    {
        DiskCache cache(dir.path(), 30);
        // The pin is set before anything is stored under that address, and it must still hold once
        // the bytes arrive.
        cache.set_pinned("favourites", { "fav" });
        cache.store("fav", bytes_of('f', 10));
        cache.store("old", bytes_of('o', 10));
        cache.store("used", bytes_of('u', 10));
        ASSERT_TRUE(cache.find("old")); // now more recent than "used"
        // This brings the total to 40 against a cap of 30, so one entry of 10 must go. "fav" is
        // the oldest but pinned, and the find() renewed "old", which leaves "used".
        cache.store("new", bytes_of('n', 10));
        EXPECT_TRUE(cache.contains("fav"));
        EXPECT_TRUE(cache.contains("old"));
        EXPECT_FALSE(cache.contains("used"));
        EXPECT_TRUE(cache.contains("new"));
        EXPECT_LE(cache.size_bytes(), 30u);
    }
    // A later run with a smaller cap keeps the pin it wrote down, and evicts the rest first.
    DiskCache smaller(dir.path(), 10);
    // Nothing is stored or pinned in this instance: opening with the smaller cap is enough to
    // bring 30 bytes down to 10.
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
    // Replaces the whole "favourites" set and leaves "wallpaper-home" alone, so only "a" loses its
    // pin. Dropping it takes the total from 30 to 20, just within the cap, without waiting for
    // another store.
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
    // The blob belongs to both addresses, so removing one may delete only that address's entry
    // while "two" still refers to the bytes.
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

// The cache uses a folder only when it made it, marked it, or found it empty; a folder with other
// files, or whose "entries" leads elsewhere, is left as it was and nothing is kept.
TEST(DiskCache, UsesOnlyAFolderItMadeAndNeverFollowsALinkOutOfIt)
{
    TempDir dir;
    namespace fs = std::filesystem;
    dir.write("theirs/entries/notes.txt", "a user's notes");
    dir.write("elsewhere/notes.txt", "more notes");
    // A cache of its own whose "entries" became a link to another folder.
    DiskCache(dir / "linked", 100).store("b", "more bytes");
    fs::remove_all(dir / "linked/entries");
    fs::create_directory_symlink(dir / "elsewhere", dir / "linked/entries");
    fs::create_directories(dir / "empty");
    struct Case {
        char const* folder;
        bool usable;
    } const cases[] {
        { "new/cache", true },
        { "empty", true },
        { "theirs", false },
        { "linked", false },
    };
    for (auto const& c : cases) {
        {
            DiskCache cache(dir / c.folder, 100);
            EXPECT_EQ(cache.usable(), c.usable) << c.folder;
            cache.store("a", "bytes");
            EXPECT_EQ(cache.contains("a"), c.usable) << c.folder;
        }
        DiskCache again(dir / c.folder, 100);
        EXPECT_EQ(again.find("a").has_value(), c.usable) << c.folder << ": kept for the next run";
        EXPECT_EQ(fs::exists(dir / c.folder / "CACHEDIR.TAG"), c.usable || c.folder == std::string("linked"))
            << c.folder;
    }
    EXPECT_EQ(dir.read("theirs/entries/notes.txt"), "a user's notes");
    EXPECT_EQ(dir.read("elsewhere/notes.txt"), "more notes");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "elsewhere"), fs::directory_iterator()), 1);
}

// An entry that claims more than the cap is dropped at load rather than counted (which would
// evict everything else); a blob that is not the size its entry names is never read.
TEST(DiskCache, SizesAreCheckedBeforeAnythingIsRead)
{
    TempDir dir;
    namespace fs = std::filesystem;
    {
        DiskCache cache(dir.path(), 1000);
        cache.set_pinned("wallpaper-home", { "huge" });
        cache.store("huge", "wallpaper");
        cache.store("other", "thumbnail");
    }
    fs::path const entry = dir / "entries" / DiskCache::hash_name("huge");
    std::string text = dir.read("entries/" + DiskCache::hash_name("huge"));
    std::string const ten_gib = std::to_string(std::uintmax_t { 10 } << 30);
    text.replace(text.find("\n9\n"), 3, "\n" + ten_gib + "\n");
    std::ofstream(entry, std::ios::trunc) << text;
    fs::resize_file(dir / "blobs" / DiskCache::hash_name("wallpaper"), std::uintmax_t { 10 } << 30);
    {
        DiskCache cache(dir.path(), 1000);
        EXPECT_FALSE(cache.contains("huge"));
        EXPECT_TRUE(cache.contains("other")) << "nothing was evicted for it";
        EXPECT_EQ(cache.size_bytes(), 9u);
        // The blob grows after the load: it is dropped, not read.
        fs::resize_file(dir / "blobs" / DiskCache::hash_name("thumbnail"), std::uintmax_t { 10 } << 30);
        EXPECT_FALSE(cache.find("other"));
    }
}

// Processes sharing one folder share its cap: each counts what all of them keep.
TEST(DiskCache, SeveralProcessesShareOneCap)
{
    TempDir dir;
    DiskCache first(dir.path(), 1000);
    DiskCache second(dir.path(), 1000);
    for (int i = 0; i < 20; ++i) {
        first.store("first " + std::to_string(i), bytes_of(static_cast<char>('a' + i), 100));
        second.store("second " + std::to_string(i), bytes_of(static_cast<char>('A' + i), 100));
    }
    first.flush();
    second.flush();
    std::uintmax_t on_disk = 0;
    for (auto const& blob : std::filesystem::directory_iterator(dir / "blobs"))
        on_disk += blob.file_size();
    EXPECT_LE(on_disk, 1000u);
    EXPECT_TRUE(second.find("second 19")) << "the newest stays";
    EXPECT_GE(on_disk, 800u) << "no more was evicted than needed";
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

// Bytes large enough to be hashed by the worker behave as any others: found at once, replaced,
// removed and capped, and on disk for the next run once written.
TEST(DiskCache, LargeBytesHashedByTheWorkerAreKeptLikeAnyOthers)
{
    TempDir dir;
    std::size_t const large = DiskCache::hash_on_worker_from + 3;
    std::uint64_t const cap = 5 * large;
    {
        DiskCache cache(dir.path(), cap);
        cache.store("catalog", bytes_of('a', large), "\"v1\"");
        auto first = cache.find("catalog");
        ASSERT_TRUE(first);
        EXPECT_EQ(first->bytes, bytes_of('a', large));
        EXPECT_EQ(first->etag, "\"v1\"");
        EXPECT_TRUE(cache.contains("catalog"));

        // Stored again before the worker named the first bytes: the later ones win.
        cache.store("catalog", bytes_of('b', large), "\"v2\"");
        cache.store("gone", bytes_of('g', large));
        cache.remove("gone");
        cache.store("small", "tiny");
        EXPECT_FALSE(cache.find("gone"));
        EXPECT_EQ(cache.find("catalog")->bytes, bytes_of('b', large));
        cache.flush();
        EXPECT_EQ(cache.size_bytes(), large + 4);
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "blobs" / DiskCache::hash_name(bytes_of('a', large))));
    }
    DiskCache again(dir.path(), cap);
    auto kept = again.find("catalog");
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->bytes, bytes_of('b', large));
    EXPECT_EQ(kept->etag, "\"v2\"");
    EXPECT_FALSE(again.find("gone"));
    EXPECT_EQ(again.find("small")->bytes, "tiny");
    EXPECT_EQ(again.size_bytes(), large + 4);
}

TEST(DiskCache, LargeBytesPastTheCapEvictTheLeastRecentlyUsedOnceHashed)
{
    TempDir dir;
    std::size_t const large = DiskCache::hash_on_worker_from;
    DiskCache cache(dir.path(), 2 * large);
    cache.store("old", bytes_of('o', large));
    cache.store("used", bytes_of('u', large));
    cache.flush();
    ASSERT_TRUE(cache.find("used"));
    cache.store("new", bytes_of('n', large));
    cache.flush();
    EXPECT_FALSE(cache.contains("old"));
    EXPECT_TRUE(cache.contains("used"));
    EXPECT_TRUE(cache.contains("new"));
    EXPECT_EQ(cache.size_bytes(), 2 * large);
}
