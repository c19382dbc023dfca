// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "BackendTest.h"
#include "PostgresInstance.h"
#include "TestServer.h"
#include "server/store/PostgresStore.h"
#include "server/store/SqliteStore.h"
#include "server/store/StoreOpener.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace lumora::server::testing {
namespace {

// Checks the catalog store through its public calls: version counting, transactions, batched
// likes, originals, change marks and schema upgrades. The parameterised tests each start a
// TestServer and use its store directly. Those about upgrades stop the server, rewrite the
// database with execute() and open it again with reopen(), which must bring an older schema
// forward or refuse a newer one. The last test needs no server and builds an old SQLite file by
// hand.
class ServerStore : public BackendTest {
protected:
    // Runs SQL of the test's own straight on the store's database, beside the store.
    bool execute(TestServer const& server, std::string const& sql)
    {
        if (backend() == Backend::Postgres) {
            return PostgresInstance::shared()->execute(server.database(), sql);
        }
        sqlite3* db = nullptr;
        bool ok = sqlite3_open(server.db().c_str(), &db) == SQLITE_OK
            && sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
        // Closing comes after a failed open too, since sqlite3_open usually leaves a handle to
        // release even then.
        sqlite3_close(db);
        return ok;
    }
    // SQL that takes the newest step (the change record) back out of a database.
    static std::string without_change_record(Backend backend)
    {
        if (backend == Backend::Postgres) {
            return "DROP TABLE catalog_marks; DROP TRIGGER pictures_written ON pictures; "
                   "DROP FUNCTION lumora_picture_written(); ALTER TABLE pictures DROP COLUMN changed_in; ";
        }
        // SQLite refuses to drop a column that an index still uses, so the index goes first. The
        // two triggers are then created again in a form that only raises the set's version. Like
        // the Postgres text, this ends with a separator so that callers can append more
        // statements.
        return "DROP TABLE catalog_marks; DROP TRIGGER pictures_inserted; DROP TRIGGER pictures_updated; "
               "DROP INDEX pictures_by_change; ALTER TABLE pictures DROP COLUMN changed_in; "
               "CREATE TRIGGER pictures_inserted AFTER INSERT ON pictures BEGIN UPDATE picture_sets SET version = "
               "version + 1 WHERE key = NEW.set_key; END; "
               "CREATE TRIGGER pictures_updated AFTER UPDATE ON pictures BEGIN UPDATE picture_sets SET version = "
               "version + 1 WHERE key = NEW.set_key; END; ";
    }
    // Callers stop the server first but keep the TestServer object, which still names the
    // database.
    static Result<std::unique_ptr<CatalogStore>, StoreError> reopen(TestServer const& server)
    {
        std::string why;
        return open_store(server.db(), 2, why);
    }
};

TEST_P(ServerStore, OpeningAgainKeepsTheDataAndADatabaseOfANewerSchemaIsRefused)
{
    TestServer server;
    ASSERT_TRUE(server.store().change_likes(server.phone(), 2, +1).ok());
    server.stop();
    {
        auto again = reopen(server);
        ASSERT_TRUE(again.ok());
        auto const picture = (*again)->picture(server.phone(), 2);
        ASSERT_TRUE(picture.ok() && picture->has_value());
        // The picture starts with 5 likes, so 6 shows that the one added before the stop was
        // stored.
        EXPECT_EQ((*picture)->likes, 6);
    }
    // The schema number comes from the store under test, as each store class reports its own.
    int const ours = backend() == Backend::Sqlite ? SqliteStore::schema_version() : PostgresStore::schema_version();
    ASSERT_TRUE(execute(server, "UPDATE schema_version SET version = " + std::to_string(ours + 1)));
    auto newer = reopen(server);
    ASSERT_FALSE(newer.ok());
    EXPECT_EQ(newer.error(), StoreError::Schema);
}

TEST_P(ServerStore, EveryChangeMovesTheSetVersionAndNothingElseDoes)
{
    TestServer server;
    auto& store = server.store();
    auto const& set = server.phone();
    auto version = [&] { return store.version(set)->counter; };
    struct Step {
        char const* what;
        std::function<bool()> run;
        bool moves;
    };
    // The steps share one store and run in this order. The unlike brings the count back to its
    // start and must still move the version, and the last step relies on picture 20 from the step
    // before it. Calls that find no picture, or add none, succeed without moving anything.
    Step const steps[] = {
        { "a like", [&] { return store.change_likes(set, 1, +1).ok(); }, true },
        { "an unlike", [&] { return store.change_likes(set, 1, -1).ok(); }, true },
        { "a like of an unknown picture", [&] { return store.change_likes(set, 99, +1).ok(); }, false },
        { "a keyword", [&] { return store.set_keyword(set, 2, 1, "Pine").ok(); }, true },
        { "a keyword of an unknown picture", [&] { return *store.set_keyword(set, 99, 1, "Pine") == false; }, false },
        { "a read", [&] { return store.snapshot(set).ok() && store.popular(set, 2).ok(); }, false },
        { "new pictures",
          [&] {
              return *store.add_pictures(set, { { 20, 0, { "A", "B", "C" } } }) == 1;
          },
          true },
        { "pictures that exist",
          [&] {
              return *store.add_pictures(set, { { 20, 9, { "X", "Y", "Z" } } }) == 0;
          },
          false },
    };
    for (auto const& step : steps) {
        SCOPED_TRACE(step.what);
        auto const before = version();
        ASSERT_TRUE(step.run());
        EXPECT_EQ(version() != before, step.moves);
    }
    auto const snapshot = store.snapshot(set);
    ASSERT_TRUE(snapshot.ok());
    EXPECT_EQ(snapshot->version.counter, version());
    // Four pictures from the start (1, 2, 3 and 7) and the added 20.
    EXPECT_EQ(snapshot->pictures.size(), 5u);
    // Only the keyword at index 1 has changed, to Pine; the 5 likes are untouched.
    EXPECT_EQ(snapshot->pictures[1], (PictureRecord { 2, 5, { "Forest", "Pine", "Calm" } }));
    // Picture 20 keeps the 0 likes of its first insert and so stands behind picture 2 with 5; the
    // 9 likes of the repeated insert would have put it ahead.
    EXPECT_EQ(*store.popular(set, std::nullopt), (std::vector<std::int32_t> { 3, 1, 2, 20, 7 }));
}

TEST_P(ServerStore, PicturesAddedTogetherAreAllOrNothing)
{
    TestServer server;
    auto& store = server.store();
    // The second row breaks a rule of the table (a negative like count), so the first goes too.
    auto const added
        = store.add_pictures(server.phone(), { { 30, 1, { "A", "B", "C" } }, { 31, -1, { "A", "B", "C" } } });
    EXPECT_FALSE(added.ok());
    auto const first = store.picture(server.phone(), 30);
    ASSERT_TRUE(first.ok());
    EXPECT_FALSE(first->has_value());
    // Still the highest identifier from the start, so neither 30 nor 31 was left behind.
    EXPECT_EQ(*store.highest_id(server.phone()), 7);
    // The store goes on working after the failed transaction.
    EXPECT_EQ(*store.add_pictures(server.phone(), { { 30, 1, { "A", "B", "C" } } }), 1u);
}

TEST_P(ServerStore, LikesStoredTogetherGiveEachItsOwnCountAndTheMoveOfEachSet)
{
    TestServer server;
    auto& store = server.store();
    auto const phone_before = *store.version(server.phone());
    auto const tablet_before = *store.version(server.tablet());
    // The entries take effect in order, and each reports the count just after itself: picture 1 of
    // the phone set goes from 128 to 129 and, in the last entry, back to 128. The unknown picture
    // 99 gives a success without a count and does not stop the entry after it.
    auto const batch = store.change_likes_together({ { server.phone(), 1, +1 },
                                                     { server.tablet(), 2, +1 },
                                                     { server.phone(), 99, +1 },
                                                     { server.phone(), 1, -1 } });
    ASSERT_EQ(batch.likes.size(), 4u);
    std::optional<std::int32_t> const expected[] = { 129, 10, std::nullopt, 128 };
    for (std::size_t i = 0; i < 4; ++i) {
        ASSERT_TRUE(batch.likes[i].ok()) << i;
        EXPECT_EQ(*batch.likes[i], expected[i]) << i;
    }
    // The phone set is named three times in the batch but reported once.
    ASSERT_EQ(batch.sets.size(), 2u);
    // The order of the sets is left open, so each is recognised by its key.
    for (auto const& moved : batch.sets) {
        bool const phone = moved.set_key == server.phone().key;
        EXPECT_EQ(moved.before, phone ? phone_before : tablet_before);
        // The phone likes cancel out, yet the version has to rise.
        EXPECT_GT(moved.after.counter, moved.before.counter);
        EXPECT_EQ(moved.after, *store.version(phone ? server.phone() : server.tablet()));
    }
}

TEST_P(ServerStore, AnOriginalIsKeptPerCollectionAndIdentifierAndNeverReplaced)
{
    TestServer server;
    auto& store = server.store();
    OriginalRecord const first { 3, 6000, 4000, OriginalFormat::Jpeg };
    EXPECT_EQ(*store.add_original("Lumora", first), true);
    // The same collection and identifier again: the call succeeds but reports that nothing was
    // added, and the lookup below still finds the 6000 by 4000 Jpeg.
    EXPECT_EQ(*store.add_original("Lumora", OriginalRecord { 3, 10, 10, OriginalFormat::Png }), false);
    EXPECT_EQ(*store.add_original("Other", OriginalRecord { 3, 800, 1200, OriginalFormat::Png }), true);
    EXPECT_EQ(*store.original("Lumora", 3), first);
    EXPECT_EQ(*store.original("Other", 3), (OriginalRecord { 3, 800, 1200, OriginalFormat::Png }));
    EXPECT_EQ(*store.original("Lumora", 4), std::nullopt);
}

TEST_P(ServerStore, ADatabaseFromBeforeOriginalsIsBroughtForwardWithItsPictures)
{
    TestServer server;
    ASSERT_TRUE(server.store().change_likes(server.phone(), 2, +1).ok());
    server.stop();
    // Originals came with the step before the newest of both stores; the newest (the change
    // record) is taken back with them.
    int const ours = backend() == Backend::Sqlite ? SqliteStore::schema_version() : PostgresStore::schema_version();
    // The stored number must go down together with the tables. Two steps are undone, so it becomes
    // ours - 2, and opening has to run both again.
    ASSERT_TRUE(execute(server,
                        without_change_record(backend())
                            + "DROP TABLE originals; UPDATE schema_version SET version = " + std::to_string(ours - 2)));
    auto again = reopen(server);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ((*(*again)->picture(server.phone(), 2))->likes, 6);
    // The table is back but empty: the lookup succeeds and finds no original, and the next line
    // can add one.
    EXPECT_EQ(*(*again)->original("Lumora", 2), std::nullopt);
    EXPECT_EQ(*(*again)->add_original("Lumora", OriginalRecord { 2, 64, 64, OriginalFormat::Png }), true);
}

// A database made before the change record is brought forward with its pictures, and a catalog
// made from it afterwards is told what changed since.
TEST_P(ServerStore, ADatabaseFromBeforeTheChangeRecordIsBroughtForwardAndTellsChanges)
{
    TestServer server;
    ASSERT_TRUE(server.store().change_likes(server.phone(), 2, +1).ok());
    server.stop();
    int const ours = backend() == Backend::Sqlite ? SqliteStore::schema_version() : PostgresStore::schema_version();
    ASSERT_TRUE(execute(
        server, without_change_record(backend()) + "UPDATE schema_version SET version = " + std::to_string(ours - 1)));
    auto again = reopen(server);
    ASSERT_TRUE(again.ok());
    auto& store = **again;
    EXPECT_EQ((*store.picture(server.phone(), 2))->likes, 6);
    auto snapshot = store.snapshot(server.phone());
    ASSERT_TRUE(snapshot.ok());
    // The mark comes from the snapshot, taken before the next like, and is kept under a name whose
    // quotation marks are part of the string.
    ASSERT_TRUE(store.keep_mark(server.phone(), "\"before\"", snapshot->mark).ok());
    ASSERT_TRUE(store.change_likes(server.phone(), 3, +1).ok());
    // Picture 2 was liked before the mark, so only picture 3 may be listed.
    EXPECT_EQ(*store.changed_since(server.phone(), "\"before\""), (std::vector<std::int32_t> { 3 }));
}

LUMORA_ON_EVERY_BACKEND(ServerStore);

// The hand-made file has no schema_version table, which is how it differs from the databases set
// back above. Its set row leaves out the key, which SQLite fills with 1 in an empty table; the
// picture row refers to that 1.
TEST(ServerStoreSqlite, AFileMadeBeforeSchemaVersionsIsTakenOverAsItIs)
{
    lumora::testing::TempDir dir;
    auto const file = dir / "old.sqlite";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE picture_sets (key INTEGER PRIMARY KEY, table_name TEXT NOT NULL UNIQUE, "
                           "collection TEXT NOT NULL, kind TEXT NOT NULL, version INTEGER NOT NULL DEFAULT 0, "
                           "changed_at INTEGER NOT NULL DEFAULT 0, UNIQUE (collection, kind));"
                           "CREATE TABLE pictures (set_key INTEGER NOT NULL, id INTEGER NOT NULL, likes INTEGER NOT "
                           "NULL DEFAULT 0, key_a TEXT NOT NULL, key_b TEXT NOT NULL, key_c TEXT NOT NULL, "
                           "PRIMARY KEY (set_key, id)) WITHOUT ROWID;"
                           "INSERT INTO picture_sets (table_name, collection, kind) VALUES ('Oldfull', 'Old', 'full');"
                           "INSERT INTO pictures VALUES (1, 4, 12, 'Sea', 'Sky', 'Sun');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    auto store = SqliteStore::open(file);
    ASSERT_TRUE(store.ok());
    EXPECT_EQ(*(*store)->stored_schema_version(), SqliteStore::schema_version());
    auto const set = (*store)->find_set("Oldfull");
    ASSERT_TRUE(set.ok() && set->has_value());
    // 12 likes in the old row and one more make 13, so the old data can be both read and changed.
    EXPECT_EQ(*(*store)->change_likes(**set, 4, +1), 13);
}

}
}
