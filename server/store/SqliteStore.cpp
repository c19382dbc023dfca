// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "server/store/SqliteStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <ctime>
#include <iterator>
#include <limits>
#include <string>

namespace lumora::server {

namespace {

// Forward migrations: step N brings a file at version N-1 to N. Step 1 keeps IF NOT EXISTS so
// that files made before the version table existed are taken over as they are. A file written
// by a newer program (a higher version) is refused.
char const* const k_migrations[] = {
    R"sql(
CREATE TABLE IF NOT EXISTS picture_sets (
    key        INTEGER PRIMARY KEY,
    table_name TEXT NOT NULL UNIQUE,
    collection TEXT NOT NULL,
    kind       TEXT NOT NULL CHECK (kind IN ('full', 'wide')),
    version    INTEGER NOT NULL DEFAULT 0,
    changed_at INTEGER NOT NULL DEFAULT 0,
    UNIQUE (collection, kind)
);
CREATE TABLE IF NOT EXISTS pictures (
    set_key INTEGER NOT NULL REFERENCES picture_sets (key),
    id      INTEGER NOT NULL,
    likes   INTEGER NOT NULL DEFAULT 0 CHECK (likes >= 0),
    key_a   TEXT NOT NULL,
    key_b   TEXT NOT NULL,
    key_c   TEXT NOT NULL,
    PRIMARY KEY (set_key, id)
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS pictures_by_likes ON pictures (set_key, likes DESC, id DESC);
CREATE TRIGGER IF NOT EXISTS pictures_inserted AFTER INSERT ON pictures BEGIN
    UPDATE picture_sets SET version = version + 1, changed_at = CAST(strftime('%s', 'now') AS INTEGER)
    WHERE key = NEW.set_key;
END;
CREATE TRIGGER IF NOT EXISTS pictures_updated AFTER UPDATE ON pictures BEGIN
    UPDATE picture_sets SET version = version + 1, changed_at = CAST(strftime('%s', 'now') AS INTEGER)
    WHERE key = NEW.set_key;
END;
CREATE TRIGGER IF NOT EXISTS pictures_deleted AFTER DELETE ON pictures BEGIN
    UPDATE picture_sets SET version = version + 1, changed_at = CAST(strftime('%s', 'now') AS INTEGER)
    WHERE key = OLD.set_key;
END;
)sql",
    // 2: the originals, one per identifier of a collection, with their size.
    R"sql(
CREATE TABLE originals (
    collection TEXT NOT NULL,
    id         INTEGER NOT NULL,
    width      INTEGER NOT NULL CHECK (width > 0),
    height     INTEGER NOT NULL CHECK (height > 0),
    format     TEXT NOT NULL CHECK (format IN ('jpeg', 'png')),
    PRIMARY KEY (collection, id)
) WITHOUT ROWID;
)sql",
    // 3: the change record. Every written picture row carries the set's version its write made
    // (writes to one file are serial, so versions follow the order of commits), and each catalog
    // served notes its tag with the version it was made from: a client holding that catalog is
    // told the rows written after it.
    R"sql(
ALTER TABLE pictures ADD COLUMN changed_in INTEGER NOT NULL DEFAULT 0;
CREATE INDEX pictures_by_change ON pictures (set_key, changed_in);
DROP TRIGGER pictures_inserted;
DROP TRIGGER pictures_updated;
CREATE TRIGGER pictures_inserted AFTER INSERT ON pictures BEGIN
    UPDATE picture_sets SET version = version + 1, changed_at = CAST(strftime('%s', 'now') AS INTEGER)
    WHERE key = NEW.set_key;
    UPDATE pictures SET changed_in = (SELECT version FROM picture_sets WHERE key = NEW.set_key)
    WHERE set_key = NEW.set_key AND id = NEW.id;
END;
CREATE TRIGGER pictures_updated AFTER UPDATE OF set_key, id, likes, key_a, key_b, key_c ON pictures BEGIN
    UPDATE picture_sets SET version = version + 1, changed_at = CAST(strftime('%s', 'now') AS INTEGER)
    WHERE key = NEW.set_key;
    UPDATE pictures SET changed_in = (SELECT version FROM picture_sets WHERE key = NEW.set_key)
    WHERE set_key = NEW.set_key AND id = NEW.id;
END;
CREATE TABLE catalog_marks (
    set_key INTEGER NOT NULL,
    tag     TEXT NOT NULL,
    mark    INTEGER NOT NULL,
    made_at INTEGER NOT NULL,
    PRIMARY KEY (set_key, tag)
) WITHOUT ROWID;
CREATE INDEX catalog_marks_by_age ON catalog_marks (made_at);
)sql",
};
// Equals the number of steps above, 3, so appending a step raises the version by itself. A step's
// place in the array is its number: inserting or reordering steps would make files already brought
// forward skip one or run one twice.
constexpr int k_schema_version = static_cast<int>(std::size(k_migrations));

// The failure of a step, with the database's own words for the log.
StoreError failure_of(SqliteStatement::Step step, sqlite3* db)
{
    // Must run before anything else uses the connection, since sqlite3_errmsg describes the latest
    // call on it, and db must be the connection the statement belongs to. Any step but Busy, even
    // an unexpected Done, becomes Failed.
    return { step == SqliteStatement::Step::Busy ? StoreError::Busy : StoreError::Failed, sqlite3_errmsg(db) };
}

// The table's CHECK admits only 'full' and 'wide', so whatever is not 'wide' is read as Phone.
SetKind kind_of(std::string_view text) { return text == "wide" ? SetKind::Tablet : SetKind::Phone; }

// Runs a statement that returns no rows (or whose rows are not needed) to its end.
SqliteStatement::Step run_to_end(SqliteStatement& statement)
{
    // Busy and Error end the loop as Done does, so callers compare the result with Done.
    for (;;) {
        auto step = statement.step();
        if (step != SqliteStatement::Step::Row) {
            return step;
        }
    }
}

// Ends a statement's run when the call returns, whichever way it returns.
struct FinishOnExit {
    // Declared after the lock, it is destroyed before it, so the statement is reset while its
    // connection is still held. A return value is built earlier still, so error text and columns
    // are read before the reset.
    SqliteStatement& statement;
    ~FinishOnExit() { statement.finish(); }
};

// A transaction that rolls back unless committed, so an early return leaves nothing half-done.
class Transaction {
public:
    // The caller picks the kind: BEGIN IMMEDIATE takes the file's write lock at once, while BEGIN
    // DEFERRED fixes its view of the file only at the first read. If the BEGIN fails, open() is
    // false and the destructor has nothing to roll back.
    Transaction(sqlite3* db, char const* begin) : m_db(db)
    {
        m_open = sqlite3_exec(m_db, begin, nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~Transaction()
    {
        if (m_open) {
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }
    bool open() const { return m_open; }
    // A commit that fails is rolled back, so that nothing of it is left half-applied (or reported
    // as failed while it later lands).
    bool commit()
    {
        // Cleared before the COMMIT so that the destructor does not roll back again, whichever way
        // the commit goes.
        m_open = false;
        if (sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) {
            return true;
        }
        // Saved before the ROLLBACK, which replaces the connection's error code with its own. It
        // may be an extended code, so change_likes_together masks it: SQLITE_BUSY_SNAPSHOT is 517,
        // and 517 & 0xff is 5, SQLITE_BUSY.
        m_error = sqlite3_errcode(m_db);
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    int error() const { return m_error; }

private:
    sqlite3* m_db = nullptr;
    bool m_open = false;
    int m_error = SQLITE_OK;
};

}

Result<std::unique_ptr<SqliteStore>, StoreError> SqliteStore::open(std::filesystem::path const& file)
{
    sqlite3* db = nullptr;
    // NOMUTEX turns off SQLite's own locking of a connection, so two threads must never use one at
    // the same time: m_mutex guards m_db and m_read_mutex guards m_read_db.
    int const flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(file.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        // A failed open usually still hands back a connection, which holds the error text and has
        // to be closed. It is null only when memory ran out, and closing null does nothing.
        StoreError error { StoreError::CannotOpen, db ? sqlite3_errmsg(db) : "out of memory" };
        sqlite3_close(db);
        return error;
    }
    // From here the store owns the connection, so each early return below closes it through the
    // destructor.
    std::unique_ptr<SqliteStore> store(new SqliteStore(db));
    sqlite3_busy_timeout(db, 5000);
    sqlite3_extended_result_codes(db, 1);
    // WAL lets the read connection go on reading while a write is under way. NORMAL syncs less
    // often: a power cut may lose the latest commits but leaves the file consistent. Foreign keys
    // are a setting of each connection, and without it the REFERENCES on pictures.set_key would
    // not be enforced.
    if (!store->exec("PRAGMA journal_mode = WAL") || !store->exec("PRAGMA synchronous = NORMAL")
        || !store->exec("PRAGMA foreign_keys = ON")) {
        return StoreError { StoreError::CannotOpen, sqlite3_errmsg(db) };
    }
    if (!store->migrate() || !store->prepare()) {
        return StoreError { StoreError::Schema, sqlite3_errmsg(db) };
    }
    if (sqlite3_open_v2(file.c_str(), &store->m_read_db, flags, nullptr) != SQLITE_OK) {
        return StoreError::CannotOpen;
    }
    sqlite3_busy_timeout(store->m_read_db, 5000);
    sqlite3_extended_result_codes(store->m_read_db, 1);
    if (!store->prepare_reads()) {
        return StoreError::Schema;
    }
    return store;
}

// Assigning an empty statement finalizes the old one through the move assignment. A statement
// member added to the class needs a line here, before the close of the connection it was prepared
// on.
SqliteStore::~SqliteStore()
{
    // Statements first: sqlite3_close refuses a connection that still has statements.
    m_insert_set = {};
    m_change_likes = {};
    for (auto& statement : m_set_key) {
        statement = {};
    }
    m_version = {};
    m_insert_picture = {};
    m_highest_id = {};
    m_insert_original = {};
    m_insert_mark = {};
    m_prune_marks = {};
    sqlite3_close(m_db);
    m_read_find_set = {};
    m_read_picture = {};
    m_read_popular = {};
    m_read_version = {};
    m_read_pictures = {};
    m_read_original = {};
    m_read_mark = {};
    m_read_changed = {};
    sqlite3_close(m_read_db);
}

// Holds the write connection for one call, with a single time limit covering both waits: first for
// m_mutex, held by other threads of this process, then for the file lock, held by other processes.
// Check held() before touching m_db. The members are initialized in the order they are declared,
// so the deadline is ready when the lock is tried.
class SqliteStore::BoundedWrite {
public:
    explicit BoundedWrite(SqliteStore& store)
        : m_store(store)
        , m_deadline(std::chrono::steady_clock::now() + store.m_busy_timeout)
        , m_held(store.m_mutex.try_lock_until(m_deadline))
    {
        if (m_held) {
            // SQLite gets only what the first wait left over: with a limit of 5000 ms and 3200 ms
            // spent on the mutex, its busy timeout becomes 1800 ms. The floor of 1 matters because
            // zero or less would switch waiting off.
            auto const left
                = std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - std::chrono::steady_clock::now());
            sqlite3_busy_timeout(m_store.m_db, static_cast<int>(std::max<std::int64_t>(1, left.count())));
        }
    }
    ~BoundedWrite()
    {
        if (m_held) {
            // Put back before the unlock, since add_pictures, add_original and ensure_set lock the
            // mutex directly and rely on the full timeout being in place.
            sqlite3_busy_timeout(m_store.m_db, static_cast<int>(m_store.m_busy_timeout.count()));
            m_store.m_mutex.unlock();
        }
    }
    BoundedWrite(BoundedWrite const&) = delete;
    BoundedWrite& operator=(BoundedWrite const&) = delete;
    // False: the bound passed while another write of this process held the connection.
    bool held() const { return m_held; }

private:
    SqliteStore& m_store;
    std::chrono::steady_clock::time_point m_deadline;
    bool m_held = false;
};

// Takes the two locks one after the other and never together, so it adds no lock order. It waits
// for the call now using each connection to end.
void SqliteStore::set_busy_timeout(std::chrono::milliseconds timeout)
{
    {
        std::lock_guard lock(m_mutex);
        // Stored as well as applied, because BoundedWrite and keep_mark change the connection's
        // timeout for a while and restore it from this value.
        m_busy_timeout = timeout;
        sqlite3_busy_timeout(m_db, static_cast<int>(timeout.count()));
    }
    std::lock_guard lock(m_read_mutex);
    sqlite3_busy_timeout(m_read_db, static_cast<int>(timeout.count()));
}

// Compiles every query of the read connection once, so that later calls only bind and step. A
// query that does not fit the schema leaves its statement null, and the check at the end makes
// open() fail rather than a later call.
bool SqliteStore::prepare_reads()
{
    m_read_find_set
        = SqliteStatement(m_read_db, "SELECT key, collection, kind FROM picture_sets WHERE table_name = ?1");
    m_read_picture = SqliteStatement(m_read_db,
                                     "SELECT likes, key_a, key_b, key_c FROM pictures "
                                     "WHERE set_key = ?1 AND id = ?2");
    // The order is that of the index pictures_by_likes, so SQLite can walk the index and stop at
    // the limit without sorting. Equal likes put the higher id first.
    m_read_popular = SqliteStatement(m_read_db,
                                     "SELECT id FROM pictures WHERE set_key = ?1 "
                                     "ORDER BY likes DESC, id DESC LIMIT ?2");
    m_read_version = SqliteStatement(m_read_db, "SELECT version, changed_at FROM picture_sets WHERE key = ?1");
    m_read_pictures = SqliteStatement(m_read_db,
                                      "SELECT id, likes, key_a, key_b, key_c FROM pictures "
                                      "WHERE set_key = ?1 ORDER BY id");
    m_read_original
        = SqliteStatement(m_read_db, "SELECT width, height, format FROM originals WHERE collection = ?1 AND id = ?2");
    m_read_mark = SqliteStatement(m_read_db, "SELECT mark FROM catalog_marks WHERE set_key = ?1 AND tag = ?2");
    // Strictly greater: with a mark of 40, rows written in versions 41 and 43 are listed, and a
    // row last written in version 40 is not, as the catalog of that version already held it.
    m_read_changed
        = SqliteStatement(m_read_db, "SELECT id FROM pictures WHERE set_key = ?1 AND changed_in > ?2 ORDER BY id");
    return m_read_find_set.valid() && m_read_picture.valid() && m_read_popular.valid() && m_read_version.valid()
        && m_read_pictures.valid() && m_read_original.valid() && m_read_mark.valid() && m_read_changed.valid();
}

// Works on the write connection and takes text holding several statements, as the migrations do;
// it stops at the first that fails. Outside open() the caller would have to hold m_mutex.
bool SqliteStore::exec(char const* sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

int SqliteStore::schema_version() { return k_schema_version; }

// An empty table reads as version 0, and nullopt means the query itself failed. It takes no lock:
// stored_schema_version() holds m_mutex around it, and migrate() runs while open() is still the
// store's only user.
std::optional<int> SqliteStore::read_schema_version()
{
    SqliteStatement q(m_db, "SELECT COALESCE(MAX(version), 0) FROM schema_version");
    if (!q.valid() || q.step() != SqliteStatement::Step::Row) {
        return std::nullopt;
    }
    return static_cast<int>(q.integer(0));
}

Result<int, StoreError> SqliteStore::stored_schema_version()
{
    std::lock_guard lock(m_mutex);
    auto version = read_schema_version();
    if (!version) {
        return StoreError::Failed;
    }
    return *version;
}

// Runs the missing steps and records the new version in one transaction. SQLite rolls back table
// changes too, so if step 3 fails, step 2 is undone with it and the file stays at the version it
// had.
bool SqliteStore::migrate()
{
    // IMMEDIATE: a second process opening the same file waits here instead of migrating too.
    Transaction transaction(m_db, "BEGIN IMMEDIATE");
    if (!transaction.open() || !exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)")) {
        return false;
    }
    // Read inside the transaction, so a process that waited for the lock sees the steps the other
    // one has just done and does not repeat them.
    auto const version = read_schema_version();
    if (!version || *version > k_schema_version) {
        return false;
    }
    // Step N sits at index N - 1, so the stored version is the index of the next step: a file at
    // version 1 runs entries 1 and 2, which are steps 2 and 3, and a new file at 0 runs all three.
    for (int next = *version; next < k_schema_version; ++next) {
        if (!exec(k_migrations[next])) {
            return false;
        }
    }
    if (*version < k_schema_version) {
        // Deleting first keeps the table at one row. Joining the number into the SQL is harmless
        // to its form, as it is a constant of this program.
        auto const record = "DELETE FROM schema_version; INSERT INTO schema_version VALUES ("
            + std::to_string(k_schema_version) + ")";
        if (!exec(record.c_str())) {
            return false;
        }
    }
    return transaction.commit();
}

// Compiles the write connection's statements, after migrate() has made the tables they name. The
// inserts skip a row whose key is already there, and sqlite3_changes then gives 0, which is how
// add_pictures and add_original tell new rows from old.
bool SqliteStore::prepare()
{
    m_insert_set = SqliteStatement(m_db,
                                   "INSERT INTO picture_sets (table_name, collection, kind) VALUES (?1, ?2, ?3) "
                                   "ON CONFLICT (table_name) DO NOTHING");
    // The clamp keeps the count within what the CHECK and an int32 allow: 0 likes with a delta of
    // -1 stay 0, and 2147483647 with +1 stays as it is. The update still matches the row then, so
    // the trigger moves the version even though the count did not change.
    m_change_likes = SqliteStatement(m_db,
                                     "UPDATE pictures SET likes = MAX(0, MIN(2147483647, likes + ?3)) "
                                     "WHERE set_key = ?1 AND id = ?2 RETURNING likes");
    m_set_key[0] = SqliteStatement(m_db, "UPDATE pictures SET key_a = ?3 WHERE set_key = ?1 AND id = ?2");
    m_set_key[1] = SqliteStatement(m_db, "UPDATE pictures SET key_b = ?3 WHERE set_key = ?1 AND id = ?2");
    m_set_key[2] = SqliteStatement(m_db, "UPDATE pictures SET key_c = ?3 WHERE set_key = ?1 AND id = ?2");
    // The same query as m_read_version, but on this connection it also sees the changes of its own
    // open transaction, which the read connection cannot see before the commit.
    m_version = SqliteStatement(m_db, "SELECT version, changed_at FROM picture_sets WHERE key = ?1");
    m_insert_picture = SqliteStatement(m_db,
                                       "INSERT INTO pictures (set_key, id, likes, key_a, key_b, key_c) "
                                       "VALUES (?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT (set_key, id) DO NOTHING");
    m_highest_id = SqliteStatement(m_db, "SELECT COALESCE(MAX(id), 0) FROM pictures WHERE set_key = ?1");
    m_insert_original = SqliteStatement(m_db,
                                        "INSERT INTO originals (collection, id, width, height, format) "
                                        "VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT (collection, id) DO NOTHING");
    m_insert_mark = SqliteStatement(m_db,
                                    "INSERT INTO catalog_marks (set_key, tag, mark, made_at) VALUES (?1, ?2, ?3, ?4) "
                                    "ON CONFLICT (set_key, tag) DO NOTHING");
    m_prune_marks = SqliteStatement(m_db, "DELETE FROM catalog_marks WHERE made_at < ?1");
    return m_insert_set.valid() && m_change_likes.valid() && m_set_key[0].valid() && m_set_key[1].valid()
        && m_set_key[2].valid() && m_version.valid() && m_insert_picture.valid() && m_highest_id.valid()
        && m_insert_original.valid() && m_insert_mark.valid() && m_prune_marks.valid();
}

// Gives an empty optional when no set has that name and an error only when the query fails. The
// name is UNIQUE, so one step is enough.
Result<std::optional<PictureSet>, StoreError> SqliteStore::find_set(std::string_view table_name)
{
    std::lock_guard lock(m_read_mutex);
    auto& q = m_read_find_set.restart().bind(1, table_name);
    FinishOnExit finish { q };
    auto step = q.step();
    if (step == SqliteStatement::Step::Done) {
        return std::optional<PictureSet> {};
    }
    if (step != SqliteStatement::Step::Row) {
        return failure_of(step, m_read_db);
    }
    // The texts are made into strings here because the views die when finish resets the statement.
    return std::optional<PictureSet> { PictureSet { q.integer(0), std::string(q.text(1)), kind_of(q.text(2)) } };
}

// One UPDATE outside any explicit transaction, so SQLite commits it on its own together with what
// the trigger did. The result is the count after clamping, or an empty optional when the set has
// no such id.
Result<std::optional<std::int32_t>, StoreError> SqliteStore::change_likes(PictureSet const& set, std::int32_t id,
                                                                          int delta)
{
    BoundedWrite lock(*this);
    if (!lock.held()) {
        return StoreError { StoreError::Busy, "another write held the database" };
    }
    auto& q = m_change_likes.restart().bind(1, set.key).bind(2, id).bind(3, delta);
    FinishOnExit finish { q };
    auto step = q.step();
    if (step == SqliteStatement::Step::Done) {
        return std::optional<std::int32_t> {};
    }
    if (step != SqliteStatement::Step::Row) {
        return failure_of(step, m_db);
    }
    auto const likes = static_cast<std::int32_t>(q.integer(0));
    // The count is known at the first row, but the statement commits only when it runs to its end,
    // so a commit that fails shows up here and must not be reported as a like.
    step = run_to_end(q);
    if (step != SqliteStatement::Step::Done) {
        return failure_of(step, m_db);
    }
    return std::optional<std::int32_t> { likes };
}

// Applies a batch of likes in one transaction, so the file is committed once for all of them. On
// success likes has one entry for each change, in the same order, and sets has one for each set
// touched, with its version before and after. BEGIN IMMEDIATE keeps other writers out in between,
// so the step from before to after is this batch's work alone.
LikeBatch SqliteStore::change_likes_together(std::vector<LikeChange> const& changes)
{
    LikeBatch batch;
    // An error rolls back the whole batch, so results already gathered are replaced: each change
    // gets the same error, and no set is reported as moved.
    auto fail_all = [&](StoreError const& error) {
        batch.likes.assign(changes.size(), error);
        batch.sets.clear();
        return batch;
    };
    BoundedWrite lock(*this);
    if (!lock.held()) {
        return fail_all(StoreError { StoreError::Busy, "another write held the database" });
    }
    Transaction transaction(m_db, "BEGIN IMMEDIATE");
    if (!transaction.open()) {
        return fail_all((sqlite3_errcode(m_db) & 0xff) == SQLITE_BUSY ? StoreError::Busy : StoreError::Failed);
    }
    // The versions must be read before the first update, hence a loop of its own. Changes to sets
    // 1, 1 and 2 give two entries, as the inner search skips a set already listed.
    for (auto const& change : changes) {
        bool known = false;
        for (auto const& moved : batch.sets) {
            known = known || moved.set_key == change.set.key;
        }
        if (!known) {
            auto before = read_version(m_version, m_db, change.set.key);
            if (!before) {
                return fail_all(before.error());
            }
            // The second version is a placeholder that the last loop overwrites. The text is the
            // counter in decimal, the same form that snapshot() gives as its mark and keep_mark()
            // parses.
            batch.sets.push_back({ change.set.key, *before, *before, std::to_string(before->counter) });
        }
    }
    for (auto const& change : changes) {
        auto& q = m_change_likes.restart().bind(1, change.set.key).bind(2, change.id).bind(3, change.delta);
        FinishOnExit finish { q };
        auto step = q.step();
        if (step == SqliteStatement::Step::Done) {
            // An id the set does not have is an answer, not a failure: it takes its place in the
            // results and the other likes go on.
            batch.likes.emplace_back(std::optional<std::int32_t> {});
            continue;
        }
        if (step != SqliteStatement::Step::Row) {
            return fail_all(failure_of(step, m_db));
        }
        auto const likes = static_cast<std::int32_t>(q.integer(0));
        if (run_to_end(q) != SqliteStatement::Step::Done) {
            return fail_all(StoreError::Failed);
        }
        batch.likes.emplace_back(std::optional<std::int32_t> { likes });
    }
    // Read before the commit, while no other process can write. The trigger adds 1 for each row
    // updated, so a set at 40 with three likes on ids it has ends at 43.
    for (auto& moved : batch.sets) {
        auto after = read_version(m_version, m_db, moved.set_key);
        if (!after) {
            return fail_all(after.error());
        }
        moved.after = *after;
    }
    if (!transaction.commit()) {
        return fail_all((transaction.error() & 0xff) == SQLITE_BUSY ? StoreError::Busy : StoreError::Failed);
    }
    return batch;
}

// Looks the row up by its full primary key, so there is at most one; an unknown id gives an empty
// optional.
Result<std::optional<PictureRecord>, StoreError> SqliteStore::picture(PictureSet const& set, std::int32_t id)
{
    std::lock_guard lock(m_read_mutex);
    auto& q = m_read_picture.restart().bind(1, set.key).bind(2, id);
    FinishOnExit finish { q };
    auto step = q.step();
    if (step == SqliteStatement::Step::Done) {
        return std::optional<PictureRecord> {};
    }
    if (step != SqliteStatement::Step::Row) {
        return failure_of(step, m_read_db);
    }
    PictureRecord record { id,
                           static_cast<std::int32_t>(q.integer(0)),
                           { std::string(q.text(1)), std::string(q.text(2)), std::string(q.text(3)) } };
    return std::optional<PictureRecord> { std::move(record) };
}

// Lists the ids with the most liked first, and all of them when no limit is given. An unknown or
// empty set gives an empty list, not an error.
Result<std::vector<std::int32_t>, StoreError> SqliteStore::popular(PictureSet const& set,
                                                                   std::optional<std::int64_t> limit)
{
    std::lock_guard lock(m_read_mutex);
    // LIMIT -1 is SQLite's "no limit".
    auto& q = m_read_popular.restart().bind(1, set.key).bind(2, limit.value_or(-1));
    FinishOnExit finish { q };
    std::vector<std::int32_t> ids;
    for (;;) {
        auto step = q.step();
        if (step == SqliteStatement::Step::Done) {
            return ids;
        }
        if (step != SqliteStatement::Step::Row) {
            return failure_of(step, m_read_db);
        }
        ids.push_back(static_cast<std::int32_t>(q.integer(0)));
    }
}

// Replaces one of the three keywords of a picture; the result is false when the set has no such
// id. Writing the same keyword again still counts as a change and moves the set's version.
Result<bool, StoreError> SqliteStore::set_keyword(PictureSet const& set, std::int32_t id, int slot,
                                                  std::string_view keyword)
{
    // The slot is an index into m_set_key, whose entries 0, 1 and 2 write key_a, key_b and key_c,
    // so it has to be checked before use.
    if (slot < 0 || slot > 2) {
        return StoreError::Failed;
    }
    BoundedWrite lock(*this);
    if (!lock.held()) {
        return StoreError { StoreError::Busy, "another write held the database" };
    }
    auto& q = m_set_key[slot].restart().bind(1, set.key).bind(2, id).bind(3, keyword);
    FinishOnExit finish { q };
    auto step = run_to_end(q);
    if (step != SqliteStatement::Step::Done) {
        return failure_of(step, m_db);
    }
    // Counts only rows changed by the UPDATE itself, not those its trigger touched, so it is 1 or
    // 0. It belongs to the connection's latest write and must be read before the lock is released.
    return sqlite3_changes(m_db) > 0;
}

// Shared by both connections: the statement must have been prepared on db, and the caller must
// hold that connection's lock. Inside a transaction it reads that transaction's view, which
// snapshot(), changed_since() and change_likes_together() depend on.
Result<SetVersion, StoreError> SqliteStore::read_version(SqliteStatement& statement, sqlite3* db, std::int64_t set_key)
{
    auto& q = statement.restart().bind(1, set_key);
    FinishOnExit finish { q };
    auto step = q.step();
    if (step == SqliteStatement::Step::Done) {
        // A set that is not there reads as a default SetVersion, not as an error.
        return SetVersion {};
    }
    if (step != SqliteStatement::Step::Row) {
        return failure_of(step, db);
    }
    return SetVersion { q.integer(0), q.integer(1) };
}

Result<SetVersion, StoreError> SqliteStore::version(PictureSet const& set)
{
    std::lock_guard lock(m_read_mutex);
    return read_version(m_read_version, m_read_db, set.key);
}

Result<SetSnapshot, StoreError> SqliteStore::snapshot(PictureSet const& set)
{
    std::lock_guard lock(m_read_mutex);
    // One read transaction: the version and the rows come from the same state of the file, even
    // while another process (an import) writes to it.
    Transaction transaction(m_read_db, "BEGIN DEFERRED");
    if (!transaction.open()) {
        return StoreError::Failed;
    }
    // The first read after BEGIN DEFERRED fixes the view of the file, so the rows below belong to
    // exactly this version.
    auto version = read_version(m_read_version, m_read_db, set.key);
    if (!version) {
        return version.error();
    }
    // The last field is the version counter as text, the mark that keep_mark() can later store
    // under a catalog's tag.
    SetSnapshot snapshot { *version, {}, std::to_string(version->counter) };
    auto& q = m_read_pictures.restart().bind(1, set.key);
    FinishOnExit finish { q };
    for (;;) {
        auto step = q.step();
        if (step == SqliteStatement::Step::Done) {
            break;
        }
        if (step != SqliteStatement::Step::Row) {
            return failure_of(step, m_read_db);
        }
        snapshot.pictures.push_back(
            PictureRecord { static_cast<std::int32_t>(q.integer(0)),
                            static_cast<std::int32_t>(q.integer(1)),
                            { std::string(q.text(2)), std::string(q.text(3)), std::string(q.text(4)) } });
    }
    // Only ends the read, so its result does not matter: there is nothing written that could be
    // lost.
    transaction.commit();
    return snapshot;
}

// Notes which version the catalog with this tag was made from, for changed_since() to look up.
// Memory comes first and the file second, so an error or a skipped write from here on still leaves
// the mark known to this process.
Result<Ok, StoreError> SqliteStore::keep_mark(PictureSet const& set, std::string_view tag, std::string_view mark)
{
    std::int64_t version = 0;
    // The mark has to begin with a decimal number, such as "40"; empty text or a word is refused
    // before anything is stored.
    if (std::from_chars(mark.data(), mark.data() + mark.size(), version).ec != std::errc {}) {
        return StoreError::Failed;
    }
    {
        std::lock_guard lock(m_marks_mutex);
        remember_mark(set.key, std::string(tag), version);
    }
    // A catalog is never held up by a write: the mark goes to the file only when the write
    // connection is free at once, and is known to this process meanwhile either way.
    std::unique_lock write(m_mutex, std::try_to_lock);
    if (!write.owns_lock()) {
        return Ok {};
    }
    // Holding the mutex does not keep other processes out, so SQLite's own waiting is switched off
    // too: if one of them is writing, the insert below fails with Busy at once.
    sqlite3_busy_timeout(m_db, 0);
    // Declared after the lock, so the timeout is put back before another thread can take the
    // connection.
    struct RestoreTimeout {
        SqliteStore& store;
        ~RestoreTimeout() { sqlite3_busy_timeout(store.m_db, static_cast<int>(store.m_busy_timeout.count())); }
    } restore { *this };
    auto const now = static_cast<std::int64_t>(std::time(nullptr));
    // Pruning rides along with every k_marks_between_prunes-th mark that gets this far, so no
    // timer is needed. Marks skipped for a busy mutex are not counted.
    if (++m_marks_kept % k_marks_between_prunes == 0) {
        auto& prune = m_prune_marks.restart().bind(1, now - k_mark_lifetime_seconds);
        FinishOnExit finish { prune };
        if (auto step = run_to_end(prune); step != SqliteStatement::Step::Done) {
            return failure_of(step, m_db);
        }
    }
    auto& q = m_insert_mark.restart().bind(1, set.key).bind(2, tag).bind(3, version).bind(4, now);
    FinishOnExit finish { q };
    if (auto step = run_to_end(q); step != SqliteStatement::Step::Done) {
        return failure_of(step, m_db);
    }
    return Ok {};
}

// Keeps the newest marks in a map for lookup and their keys in a queue by age; both must always
// hold the same keys. The caller holds m_marks_mutex.
void SqliteStore::remember_mark(std::int64_t set_key, std::string tag, std::int64_t version)
{
    auto key = std::pair(set_key, std::move(tag));
    // The first version noted for a tag stays, as it does in the file. Adding the key to the queue
    // twice would later evict the mark too early.
    if (m_recent_marks.contains(key)) {
        return;
    }
    // The queue takes a copy first, because the next line moves the key into the map.
    m_recent_order.push_back(key);
    m_recent_marks.emplace(std::move(key), version);
    if (m_recent_order.size() > k_marks_remembered) {
        // The map entry goes first, since its key is read from the front of the queue. One mark is
        // added at a time, so dropping one is enough.
        m_recent_marks.erase(m_recent_order.front());
        m_recent_order.pop_front();
    }
}

// Lists the ids of pictures written since the catalog with this tag was made. An empty optional
// means that cannot be told, because the mark is unknown or does not fit the file; an empty list
// means that no row was written since.
Result<std::optional<std::vector<std::int32_t>>, StoreError> SqliteStore::changed_since(PictureSet const& set,
                                                                                        std::string_view tag)
{
    using Changed = std::optional<std::vector<std::int32_t>>;
    std::lock_guard lock(m_read_mutex);
    Transaction transaction(m_read_db, "BEGIN DEFERRED");
    if (!transaction.open()) {
        return StoreError::Failed;
    }
    std::int64_t mark = 0;
    std::optional<std::int64_t> remembered;
    {
        // Memory is asked first, as it may hold marks that never reached the file. This is the
        // only place that holds two of the store's locks, m_read_mutex and then m_marks_mutex;
        // taking them the other way round elsewhere could deadlock.
        std::lock_guard marks(m_marks_mutex);
        if (auto found = m_recent_marks.find(std::pair(set.key, std::string(tag))); found != m_recent_marks.end()) {
            remembered = found->second;
        }
    }
    if (remembered) {
        mark = *remembered;
    } else {
        auto& q = m_read_mark.restart().bind(1, set.key).bind(2, tag);
        FinishOnExit finish { q };
        auto step = q.step();
        if (step == SqliteStatement::Step::Done) {
            return Changed {};
        }
        if (step != SqliteStatement::Step::Row) {
            return failure_of(step, m_read_db);
        }
        mark = q.integer(0);
    }
    // Read in the same transaction as the rows, so the check below and the list agree. With a mark
    // of 12 and a counter of 9, a plain query would find nothing and wrongly say that nothing had
    // changed.
    auto version = read_version(m_read_version, m_read_db, set.key);
    if (!version) {
        return version.error();
    }
    if (mark > version->counter) {
        return Changed {}; // a mark ahead of the set: the file was put back to an older copy
    }
    std::vector<std::int32_t> ids;
    auto& q = m_read_changed.restart().bind(1, set.key).bind(2, mark);
    FinishOnExit finish { q };
    for (;;) {
        auto step = q.step();
        if (step == SqliteStatement::Step::Done) {
            break;
        }
        if (step != SqliteStatement::Step::Row) {
            return failure_of(step, m_read_db);
        }
        ids.push_back(static_cast<std::int32_t>(q.integer(0)));
    }
    transaction.commit();
    return Changed { std::move(ids) };
}

// Makes the set unless its table name is taken, then reads it back to learn its key, so calling it
// again is harmless. A row with the same collection and kind under another table name still breaks
// the other UNIQUE rule and gives Failed.
Result<PictureSet, StoreError> SqliteStore::ensure_set(std::string_view collection, SetKind kind)
{
    PictureSet set { 0, std::string(collection), kind };
    auto const name = set.table_name();
    {
        // The lock ends with this block, when the insert is already committed; that is what lets
        // find_set() see the row through the read connection.
        std::lock_guard lock(m_mutex);
        auto& q = m_insert_set.restart().bind(1, name).bind(2, collection).bind(3, table_suffix(kind));
        FinishOnExit finish { q };
        auto step = run_to_end(q);
        if (step != SqliteStatement::Step::Done) {
            return failure_of(step, m_db);
        }
    }
    return set_of_this_collection(find_set(name), collection, kind);
}

// Adds all the pictures or none: an error on any of them rolls back those before it. Unlike the
// calls that use BoundedWrite, it waits for the mutex without a limit.
Result<std::size_t, StoreError> SqliteStore::add_pictures(PictureSet const& set,
                                                          std::vector<PictureRecord> const& pictures)
{
    std::lock_guard lock(m_mutex);
    Transaction transaction(m_db, "BEGIN IMMEDIATE");
    if (!transaction.open()) {
        return StoreError::Busy;
    }
    std::size_t added = 0;
    for (auto const& picture : pictures) {
        auto& q = m_insert_picture.restart()
                      .bind(1, set.key)
                      .bind(2, picture.id)
                      .bind(3, picture.likes)
                      .bind(4, picture.keys[0])
                      .bind(5, picture.keys[1])
                      .bind(6, picture.keys[2]);
        FinishOnExit finish { q };
        auto step = run_to_end(q);
        if (step != SqliteStatement::Step::Done) {
            return failure_of(step, m_db);
        }
        // Adds 1 for a new row and 0 for an id already stored, whose row stays as it was: three
        // pictures with one known id give 2. Of two entries in the list with the same id, the
        // first wins.
        added += static_cast<std::size_t>(sqlite3_changes(m_db));
    }
    if (!transaction.commit()) {
        return StoreError::Failed;
    }
    return added;
}

// Gives 0 for a set without pictures. It reads through the write connection, so it waits for any
// write of this process to end.
Result<std::int32_t, StoreError> SqliteStore::highest_id(PictureSet const& set)
{
    std::lock_guard lock(m_mutex);
    auto& q = m_highest_id.restart().bind(1, set.key);
    FinishOnExit finish { q };
    auto step = q.step();
    // An aggregate without GROUP BY always gives one row, so even Done counts as a failure here.
    if (step != SqliteStatement::Step::Row) {
        return failure_of(step, m_db);
    }
    return static_cast<std::int32_t>(q.integer(0));
}

// Finds the size and format stored for one id of a collection; the id in the result is the one
// asked for, as the query does not read it back.
Result<std::optional<OriginalRecord>, StoreError> SqliteStore::original(std::string_view collection, std::int32_t id)
{
    std::lock_guard lock(m_read_mutex);
    auto& q = m_read_original.restart().bind(1, collection).bind(2, id);
    FinishOnExit finish { q };
    auto step = q.step();
    if (step == SqliteStatement::Step::Done) {
        return std::optional<OriginalRecord> {};
    }
    if (step != SqliteStatement::Step::Row) {
        return failure_of(step, m_read_db);
    }
    return std::optional<OriginalRecord> { OriginalRecord { id, static_cast<int>(q.integer(0)),
                                                            static_cast<int>(q.integer(1)), format_of(q.text(2)) } };
}

// Stores an original once: if the collection already has that id, the stored size and format stay
// and the result is false. A width or height of 0 or less breaks the table's CHECK and comes back
// as Failed.
Result<bool, StoreError> SqliteStore::add_original(std::string_view collection, OriginalRecord const& original)
{
    std::lock_guard lock(m_mutex);
    auto& q = m_insert_original.restart()
                  .bind(1, collection)
                  .bind(2, original.id)
                  .bind(3, original.width)
                  .bind(4, original.height)
                  .bind(5, format_word(original.format));
    FinishOnExit finish { q };
    auto step = run_to_end(q);
    if (step != SqliteStatement::Step::Done) {
        return failure_of(step, m_db);
    }
    return sqlite3_changes(m_db) > 0;
}

}
