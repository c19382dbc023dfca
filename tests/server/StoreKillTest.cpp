// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The server's store under kill -9: a child that changes a keyword and a like count in a loop is
// killed at random moments; the store always opens, holds the last change that returned (or the
// one after it), and has lost no like that was counted.
#include "server/store/SqliteStore.h"
#include "support/KillWhileWriting.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace lumora::server {
namespace {

using lumora::testing::TempDir;

TEST(StoreKill, KilledWritersLoseNothingThatWasDone)
{
    TempDir dir;
    auto const file = dir / "store.sqlite";
    {
        auto store = SqliteStore::open(file);
        ASSERT_TRUE(store.ok());
        auto set = (*store)->ensure_set("Lumora", SetKind::Phone);
        ASSERT_TRUE(set.ok());
        ASSERT_TRUE((*store)->add_pictures(*set, { { 1, 0, { "v0", "Night", "Blue" } } }).ok());
    }
    std::int64_t likes_before = 0;
    std::int64_t next_write = 1;
    int const landed = lumora::testing::kill_while_writing(
        200,
        [&](std::int64_t n) {
            // A store of its own in the child: nothing of the parent's connection is shared.
            static std::unique_ptr<SqliteStore> store;
            static PictureSet set;
            if (!store) {
                auto opened = SqliteStore::open(file);
                if (!opened)
                    std::_Exit(2);
                store = std::move(*opened);
                set = store->find_set("Lumorafull").value().value();
            }
            if (!store->change_likes(set, 1, 1).ok() || !store->set_keyword(set, 1, 0, "v" + std::to_string(n)).ok())
                std::_Exit(3);
        },
        [&](std::int64_t last) {
            auto store = SqliteStore::open(file);
            ASSERT_TRUE(store.ok()) << "the store does not open after the kill following write " << last;
            auto set = (*store)->find_set("Lumorafull");
            ASSERT_TRUE(set.ok() && set->has_value());
            auto picture = (*store)->picture(**set, 1);
            ASSERT_TRUE(picture.ok() && picture->has_value());
            std::string const key = (*picture)->keys[0];
            EXPECT_TRUE(key == "v" + std::to_string(last) || key == "v" + std::to_string(last + 1))
                << key << " after " << last;
            // Every like the child counted is there; one more may have been counted unreported.
            std::int64_t const reported = last - next_write + 1;
            std::int64_t const likes = (*picture)->likes;
            EXPECT_TRUE(likes == likes_before + reported || likes == likes_before + reported + 1)
                << likes << " likes, " << likes_before << " before and " << reported << " reported";
            likes_before = likes;
            next_write = last + 2;
        });
    EXPECT_EQ(landed, 200);
}

}
}
