// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "server/http/FileCache.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>

namespace lumora::server {
namespace {

using namespace std::chrono_literals;

// The cache's clock here stands still until a test moves it.
std::atomic<std::int64_t> g_fake_nanoseconds { 0 };

// Each cache in these tests takes this function as its clock, so an entry ages without any real
// waiting. The counter is read as nanoseconds since the clock's epoch.
std::chrono::steady_clock::time_point fake_now()
{
    return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(g_fake_nanoseconds.load()));
}

void advance_clock(std::chrono::milliseconds step)
{
    // Steps add up and nothing sets the counter back, so a test may rely only on how far it moves
    // the clock, not on the time it starts from.
    g_fake_nanoseconds += std::chrono::duration_cast<std::chrono::nanoseconds>(step).count();
}

std::string content(CachedFile const& file)
{
    std::string text(file.size, '\0');
    // Reading at offset 0 with pread leaves the descriptor's own position alone, so the same open
    // file can be read again. A short read is cut to the bytes that came.
    auto const n = ::pread(file.fd->get(), text.data(), text.size(), 0);
    return n < 0 ? std::string() : text.substr(0, static_cast<std::size_t>(n));
}

// A file replaced or removed on the disk shows once its entry is a second old, not before.
TEST(ServerFileCache, AnEntryIsComparedWithTheDiskAgainOnceItIsASecondOld)
{
    lumora::testing::TempDir dir;
    dir.write("root/a.jpg", "first");
    auto files = StaticFiles::open(dir / "root");
    ASSERT_TRUE(files.ok());
    FileCache cache(*files, 512, &fake_now);
    auto const first = cache.open("a.jpg");
    ASSERT_TRUE(first.ok());

    // The new file is written beside the old one and renamed over it, so the name changes hands in
    // one step while a descriptor opened before still reads "first".
    dir.write("root/a.jpg.new", "second!");
    std::filesystem::rename(dir / "root/a.jpg.new", dir / "root/a.jpg");
    advance_clock(999ms);
    auto const kept = cache.open("a.jpg");
    ASSERT_TRUE(kept.ok());
    EXPECT_EQ(kept->fd, first->fd);
    EXPECT_EQ(content(*kept), "first");
    // 999 ms and 1 ms make the full second, the first age at which the disk is looked at again.
    advance_clock(1ms);
    auto const fresh = cache.open("a.jpg");
    ASSERT_TRUE(fresh.ok());
    EXPECT_NE(fresh->etag, first->etag);
    EXPECT_EQ(content(*fresh), "second!");

    std::filesystem::remove(dir / "root/a.jpg");
    // The open that found "second!" was at this same clock time, so the removal does not show yet.
    EXPECT_TRUE(cache.open("a.jpg").ok());
    advance_clock(1000ms);
    auto const gone = cache.open("a.jpg");
    ASSERT_FALSE(gone.ok());
    EXPECT_EQ(gone.error(), FileError::NotFound);
}

TEST(ServerFileCache, KeepsAtMostItsBoundOpenTheLeastRecentlyUsedGoingFirst)
{
    lumora::testing::TempDir dir;
    for (auto const* name : { "a", "b", "c" }) {
        dir.write(std::string("root/") + name, name);
    }
    auto files = StaticFiles::open(dir / "root");
    ASSERT_TRUE(files.ok());
    // The clock is not moved in this test, so no entry grows old and a changed descriptor can only
    // come from the bound of two.
    FileCache cache(*files, 2, &fake_now);
    auto const a = cache.open("a");
    auto const b = cache.open("b");
    ASSERT_TRUE(a.ok() && b.ok());
    EXPECT_EQ(cache.open("a")->fd, a->fd); // a is now the most recent
    ASSERT_TRUE(cache.open("c").ok());     // b goes
    EXPECT_EQ(cache.open("a")->fd, a->fd);
    EXPECT_NE(cache.open("b")->fd, b->fd);
}

}
}
