// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "usecases/FavouritesFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace lumora {

namespace {
using Ids = std::vector<std::int32_t>;
}

// A holder's changes since it last read the file, applied to what the file holds now.
TEST(FavouritesFile, MergeKeepsTheOtherWritersChangesAndAppliesOnlyOurs)
{
    // The step from base (what we last read) to mine (what we hold now) is our change; disk is
    // what others left meanwhile, and merged is disk with that change applied. With base 118, 113
    // and mine 118, 113, 112 our change is one like, so 112 goes after the 5 and 7 already on
    // disk.
    struct Case {
        char const* what;
        Ids disk, base, mine, merged;
    };
    Case const cases[] = {
        { "an import beside our like", { 118, 113, 5, 7 }, { 118, 113 }, { 118, 113, 112 }, { 118, 113, 5, 7, 112 } },
        { "our unlike beside an import", { 1, 2, 9 }, { 1, 2 }, { 1 }, { 1, 9 } },
        { "no change of ours takes the disk", { 3, 4 }, { 1 }, { 1 }, { 3, 4 } },
        { "another removed what we still hold", { 1 }, { 1, 2 }, { 1, 2 }, { 1 } },
        { "both added the same picture", { 1, 5 }, { 1 }, { 1, 5 }, { 1, 5 } },
        { "both removed the same picture", { 1 }, { 1, 5 }, { 1 }, { 1 } },
        { "a repeat of ours is removed once", { 4, 4, 6 }, { 4, 4 }, { 4 }, { 4, 6 } },
    };
    for (auto const& c : cases) {
        Ids disk = c.disk;
        // merge writes its result into its first argument, so it gets a copy of the const case.
        FavouritesFile::merge(disk, c.base, c.mine);
        EXPECT_EQ(disk, c.merged) << c.what;
    }
}

// Changes of two processes at once, each a read-change-write under the lock: none is lost.
TEST(FavouritesFile, UpdatesOfTwoProcessesAtOnceLoseNothing)
{
    testing::TempDir dir;
    auto file = dir / "Favori.json";
    constexpr int each = 40;
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // Parent and child run the same loop over separate ranges, 2000 to 2039 and 1000 to 1039, so
    // no identifier is written twice.
    std::int32_t const first = child == 0 ? 1000 : 2000;
    for (int i = 0; i < each; ++i) {
        auto updated = FavouritesFile::update(file, [&](Ids& ids) { ids.push_back(first + i); });
        // The child leaves through _exit here and after the loop, never back into the test runner;
        // its exit status tells the parent whether an update failed.
        if (!updated && child == 0)
            ::_exit(1);
        ASSERT_TRUE(updated);
    }
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    auto read = FavouritesFile::read(file);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->ids.size(), 2u * each);
}

}
