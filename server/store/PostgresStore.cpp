// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "server/store/PostgresStore.h"

#include <libpq-fe.h>

#include <algorithm>
#include <utility>

namespace lumora::server {

namespace {

// Forward migrations: step N brings a database at version N-1 to N. A database never goes back;
// one written by a newer program (a higher version) is refused.
char const* const k_migrations[] = {
    R"sql(
CREATE TABLE picture_sets (
    key        BIGSERIAL PRIMARY KEY,
    table_name TEXT NOT NULL UNIQUE,
    collection TEXT NOT NULL,
    kind       TEXT NOT NULL CHECK (kind IN ('full', 'wide')),
    version    BIGINT NOT NULL DEFAULT 0,
    changed_at BIGINT NOT NULL DEFAULT 0,
    UNIQUE (collection, kind)
);
CREATE TABLE pictures (
    set_key BIGINT NOT NULL REFERENCES picture_sets (key),
    id      INTEGER NOT NULL,
    likes   INTEGER NOT NULL DEFAULT 0 CHECK (likes >= 0),
    key_a   TEXT NOT NULL,
    key_b   TEXT NOT NULL,
    key_c   TEXT NOT NULL,
    PRIMARY KEY (set_key, id)
);
CREATE INDEX pictures_by_likes ON pictures (set_key, likes DESC, id DESC);
CREATE FUNCTION lumora_set_changed() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    UPDATE picture_sets SET version = version + 1, changed_at = EXTRACT(EPOCH FROM now())::BIGINT
    WHERE key = CASE WHEN TG_OP = 'DELETE' THEN OLD.set_key ELSE NEW.set_key END;
    RETURN NULL;
END
$$;
CREATE TRIGGER pictures_changed AFTER INSERT OR UPDATE OR DELETE ON pictures
    FOR EACH ROW EXECUTE FUNCTION lumora_set_changed();
)sql",
    // A set's version is the sum of counters, one row per database session that wrote to the set,
    // moved once per transaction when it commits. No two sessions ever share a row, so likes are
    // never queued behind one version row, and the row is the last lock a transaction takes
    // (after every picture row), so it cannot close a cycle of waits.
    R"sql(
DROP TRIGGER pictures_changed ON pictures;
DROP FUNCTION lumora_set_changed();
CREATE TABLE set_changes (
    set_key    BIGINT NOT NULL,
    writer     INTEGER NOT NULL,
    counter    BIGINT NOT NULL DEFAULT 0,
    changed_at BIGINT NOT NULL DEFAULT 0,
    PRIMARY KEY (set_key, writer)
);
INSERT INTO set_changes (set_key, writer, counter, changed_at) SELECT key, 0, version, changed_at FROM picture_sets;
CREATE FUNCTION lumora_set_changed() RETURNS trigger LANGUAGE plpgsql AS $$
DECLARE
    changed_set BIGINT := CASE WHEN TG_OP = 'DELETE' THEN OLD.set_key ELSE NEW.set_key END;
    mark TEXT := 'lumora.changed_' || changed_set;
BEGIN
    IF current_setting(mark, true) = '1' THEN
        RETURN NULL;
    END IF;
    PERFORM set_config(mark, '1', true);
    INSERT INTO set_changes AS c (set_key, writer, counter, changed_at)
        VALUES (changed_set, pg_backend_pid(), 1, EXTRACT(EPOCH FROM now())::BIGINT)
        ON CONFLICT (set_key, writer)
        DO UPDATE SET counter = c.counter + 1, changed_at = GREATEST(c.changed_at, EXCLUDED.changed_at);
    RETURN NULL;
END
$$;
CREATE CONSTRAINT TRIGGER pictures_changed AFTER INSERT OR UPDATE OR DELETE ON pictures
    DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION lumora_set_changed();
)sql",
    // 3: the originals, one per identifier of a collection, with their size.
    R"sql(
CREATE TABLE originals (
    collection TEXT NOT NULL,
    id         INTEGER NOT NULL,
    width      INTEGER NOT NULL CHECK (width > 0),
    height     INTEGER NOT NULL CHECK (height > 0),
    format     TEXT NOT NULL CHECK (format IN ('jpeg', 'png')),
    PRIMARY KEY (collection, id)
);
)sql",
    // 4: the change record. Every written picture row carries the identifier of the transaction
    // that wrote it, and each catalog served notes its tag with the snapshot it was read in
    // (the database's system identifier first). The rows written since a catalog are those whose
    // transaction that snapshot does not see: a transaction that commits late is still caught,
    // whatever order identifiers were handed out in, and nothing is taken in a shared row.
    R"sql(
ALTER TABLE pictures ADD COLUMN changed_in xid8 NOT NULL DEFAULT '1';
CREATE INDEX pictures_by_change ON pictures (set_key, changed_in);
CREATE FUNCTION lumora_picture_written() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    NEW.changed_in := pg_current_xact_id();
    RETURN NEW;
END
$$;
CREATE TRIGGER pictures_written BEFORE INSERT OR UPDATE ON pictures
    FOR EACH ROW EXECUTE FUNCTION lumora_picture_written();
CREATE TABLE catalog_marks (
    set_key BIGINT NOT NULL,
    tag     TEXT NOT NULL,
    mark    TEXT NOT NULL,
    made_at BIGINT NOT NULL,
    PRIMARY KEY (set_key, tag)
);
CREATE INDEX catalog_marks_by_age ON catalog_marks (made_at);
)sql",
};

// The counters of sessions that have ended are folded into the set's row 0, which leaves every
// sum (every version) as it was and keeps the table as small as the sessions alive.
constexpr char const* k_fold_ended_writers = R"sql(
WITH ended AS (
    DELETE FROM set_changes WHERE writer <> 0 AND writer NOT IN (SELECT pid FROM pg_stat_activity)
    RETURNING set_key, counter, changed_at
)
INSERT INTO set_changes AS c (set_key, writer, counter, changed_at)
    SELECT set_key, 0, SUM(counter), MAX(changed_at) FROM ended GROUP BY set_key
    ON CONFLICT (set_key, writer)
    DO UPDATE SET counter = c.counter + EXCLUDED.counter, changed_at = GREATEST(c.changed_at, EXCLUDED.changed_at)
)sql";
constexpr int k_schema_version = static_cast<int>(std::size(k_migrations));

// Any number: the advisory lock that keeps two processes from migrating at once.
constexpr char const* k_migration_lock = "SELECT pg_advisory_xact_lock(7741060216)";

std::vector<PreparedStatement> const k_statements = {
    { "find_set", "SELECT key, collection, kind FROM picture_sets WHERE table_name = $1" },
    // Any conflict: two processes making the same set at once collide on either unique key.
    { "insert_set",
      "INSERT INTO picture_sets (table_name, collection, kind) VALUES ($1, $2, $3) "
      "ON CONFLICT DO NOTHING" },
    { "change_likes",
      "UPDATE pictures SET likes = LEAST(GREATEST(likes::BIGINT + $3::INTEGER, 0), 2147483647) "
      "WHERE set_key = $1 AND id = $2 RETURNING likes" },
    { "picture", "SELECT likes, key_a, key_b, key_c FROM pictures WHERE set_key = $1 AND id = $2" },
    // LIMIT NULL is PostgreSQL's "no limit".
    { "popular", "SELECT id FROM pictures WHERE set_key = $1 ORDER BY likes DESC, id DESC LIMIT $2" },
    { "set_key_a", "UPDATE pictures SET key_a = $3 WHERE set_key = $1 AND id = $2" },
    { "set_key_b", "UPDATE pictures SET key_b = $3 WHERE set_key = $1 AND id = $2" },
    { "set_key_c", "UPDATE pictures SET key_c = $3 WHERE set_key = $1 AND id = $2" },
    { "version",
      "SELECT COALESCE(SUM(counter), 0)::BIGINT, COALESCE(MAX(changed_at), 0) FROM set_changes WHERE set_key = $1" },
    // The version and the mark of the one snapshot that statement reads in.
    { "version_and_mark",
      "SELECT COALESCE(SUM(counter), 0)::BIGINT, COALESCE(MAX(changed_at), 0), "
      "(SELECT system_identifier FROM pg_control_system())::TEXT || '/' || pg_current_snapshot()::TEXT "
      "FROM set_changes WHERE set_key = $1" },
    { "pictures", "SELECT id, likes, key_a, key_b, key_c FROM pictures WHERE set_key = $1 ORDER BY id" },
    { "insert_picture",
      "INSERT INTO pictures (set_key, id, likes, key_a, key_b, key_c) "
      "VALUES ($1, $2, $3, $4, $5, $6) ON CONFLICT (set_key, id) DO NOTHING" },
    { "highest_id", "SELECT COALESCE(MAX(id), 0) FROM pictures WHERE set_key = $1" },
    { "schema_version", "SELECT COALESCE(MAX(version), 0) FROM schema_version" },
    { "wait_for_disk", "SELECT txid_current()" },
    { "original", "SELECT width, height, format FROM originals WHERE collection = $1 AND id = $2" },
    // The snapshot of the transaction it runs in (repeatable read: the one every read of it saw).
    { "mark",
      "SELECT (SELECT system_identifier FROM pg_control_system())::TEXT || '/' || pg_current_snapshot()::TEXT" },
    { "insert_mark",
      "INSERT INTO catalog_marks (set_key, tag, mark, made_at) VALUES ($1, $2, $3, EXTRACT(EPOCH FROM now())::BIGINT) "
      "ON CONFLICT (set_key, tag) DO NOTHING" },
    { "prune_marks", "DELETE FROM catalog_marks WHERE made_at < EXTRACT(EPOCH FROM now())::BIGINT - $1::BIGINT" },
    { "find_mark", "SELECT mark FROM catalog_marks WHERE set_key = $1 AND tag = $2" },
    // Below the snapshot's xmin every transaction is seen, so the index bounds the search.
    { "changed_since",
      "SELECT id FROM pictures WHERE set_key = $1 AND changed_in >= pg_snapshot_xmin($2::pg_snapshot) "
      "AND NOT pg_visible_in_snapshot(changed_in, $2::pg_snapshot) ORDER BY id" },
    { "system_identifier", "SELECT (SELECT system_identifier FROM pg_control_system())::TEXT" },
    { "insert_original",
      "INSERT INTO originals (collection, id, width, height, format) VALUES ($1, $2, $3, $4, $5) "
      "ON CONFLICT (collection, id) DO NOTHING" },
};

// Indexed by keyword slot: 0, 1 and 2 stand for key_a, key_b and key_c. A column can't be a bound
// parameter, hence a statement for each.
char const* const k_set_keyword[3] = { "set_key_a", "set_key_b", "set_key_c" };

// Text other than "wide" reads as Phone; the CHECK on the column lets in only 'full' and 'wide'.
SetKind kind_of(std::string_view text) { return text == "wide" ? SetKind::Tablet : SetKind::Phone; }

// A transaction on a leased connection that rolls back unless committed, so neither an early
// return nor a failure hands a connection back with a transaction open.
class Transaction {
public:
    // The caller picks the BEGIN text, and with it the isolation level. It must look at error()
    // before going on: after a failed BEGIN each statement would commit by itself, with nothing to
    // roll back.
    Transaction(PostgresConnection& connection, char const* begin) : m_connection(connection)
    {
        auto begun = m_connection.exec(begin);
        m_error = begun.error;
        m_open = !m_error;
    }
    ~Transaction()
    {
        // After a failed statement PostgreSQL refuses further ones until the transaction ends, so
        // without this the next user of the pooled connection would inherit the refusal.
        if (m_open) {
            m_connection.exec("ROLLBACK");
        }
    }
    std::optional<StoreError> error() const { return m_error; }
    std::optional<StoreError> commit()
    {
        // Cleared before the COMMIT is sent, because PostgreSQL ends the transaction even when the
        // commit fails, and the destructor then has nothing to roll back.
        m_open = false;
        return m_connection.exec("COMMIT").error;
    }

private:
    PostgresConnection& m_connection;
    bool m_open = false;
    std::optional<StoreError> m_error;
};

// Brings the schema to this program's version in one transaction.
std::optional<StoreError> migrate(PostgresConnection& connection, std::string& why)
{
    Transaction transaction(connection, "BEGIN");
    if (transaction.error()) {
        why = connection.last_message();
        return StoreError::CannotOpen;
    }
    auto step = [&](char const* sql) {
        if (connection.exec(sql).error) {
            why = connection.last_message();
            return false;
        }
        return true;
    };
    if (!step(k_migration_lock) || !step("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)")) {
        return StoreError::Schema;
    }
    auto stored = connection.exec("SELECT COALESCE(MAX(version), 0) FROM schema_version");
    if (stored.error) {
        why = connection.last_message();
        return StoreError::Schema;
    }
    auto const version = static_cast<int>(integer_at(stored.result.get(), 0, 0));
    if (version > k_schema_version) {
        why = "the database was made by a newer lumora-server (schema " + std::to_string(version) + ")";
        return StoreError::Schema;
    }
    for (int next = version; next < k_schema_version; ++next) {
        if (!step(k_migrations[next])) {
            return StoreError::Schema;
        }
    }
    if (!step(k_fold_ended_writers)) {
        return StoreError::Schema;
    }
    if (version < k_schema_version) {
        std::string const record = "DELETE FROM schema_version; INSERT INTO schema_version VALUES ("
            + std::to_string(k_schema_version) + ")";
        if (!step(record.c_str())) {
            return StoreError::Schema;
        }
    }
    if (transaction.commit()) {
        why = connection.last_message();
        return StoreError::Schema;
    }
    return std::nullopt;
}

}

PostgresStore::PostgresStore(std::string const& uri, std::size_t connections) : m_pool(uri, k_statements, connections)
{
}

int PostgresStore::schema_version() { return k_schema_version; }

// Busy tells the caller that the call may work later. The text is that of the pool's latest failed
// attempt, which another thread may have made.
StoreError PostgresStore::no_connection() const
{
    return StoreError(StoreError::Busy, "no connection to the database: " + m_pool.last_failure());
}

Result<std::unique_ptr<PostgresStore>, StoreError> PostgresStore::open(std::string const& uri, std::size_t connections,
                                                                       std::string* why)
{
    std::string reason;
    // Hands the reason out if the caller asked for it and passes the error through, so that one
    // return does both.
    auto report = [&](StoreError error) {
        if (why != nullptr) {
            *why = reason;
        }
        return error;
    };
    {
        // Connects with no statements, because preparing them needs tables that a new database
        // gets only from migrate(). The block closes this connection before the pool makes its
        // own.
        auto setup = PostgresConnection::connect(uri, {}, reason);
        if (setup == nullptr) {
            return report(StoreError::CannotOpen);
        }
        if (auto failed = migrate(*setup, reason)) {
            return report(*failed);
        }
    }
    // The constructor is private, so std::make_unique can't reach it. The lease taken just below
    // is a temporary: its connection goes back to the pool at once and serves the first real call.
    std::unique_ptr<PostgresStore> store(new PostgresStore(uri, connections));
    // The first connection of the pool proves that every statement prepares.
    if (!store->m_pool.acquire()) {
        reason = store->m_pool.last_failure();
        return report(StoreError::Schema);
    }
    return store;
}

Result<int, StoreError> PostgresStore::stored_schema_version()
{
    auto connection = m_pool.acquire();
    if (!connection) {
        return no_connection();
    }
    auto found = connection->run("schema_version", {});
    if (found.error) {
        return *found.error;
    }
    return static_cast<int>(integer_at(found.result.get(), 0, 0));
}

Result<std::optional<PictureSet>, StoreError> PostgresStore::find_set(std::string_view table_name)
{
    if (table_name.find('\0') != std::string_view::npos) {
        // PostgreSQL text holds no NUL, so no set is named so; sent on, the name would end there.
        return std::optional<PictureSet> {};
    }
    auto connection = m_pool.acquire();
    if (!connection) {
        return no_connection();
    }
    auto found = connection->run("find_set", { table_name });
    if (found.error) {
        return *found.error;
    }
    auto const* rows = found.result.get();
    if (row_count(rows) == 0) {
        return std::optional<PictureSet> {};
    }
    // The strings are copied because the result they are read from is released on return.
    return std::optional<PictureSet> { PictureSet { integer_at(rows, 0, 0), std::string(text_at(rows, 0, 1)),
                                                    kind_of(text_at(rows, 0, 2)) } };
}

Result<std::optional<std::int32_t>, StoreError> PostgresStore::change_likes(PictureSet const& set, std::int32_t id,
                                                                            int delta)
{
    auto connection = m_pool.acquire();
    if (!connection) {
        return no_connection();
    }
    // The statement returns the new, clamped number of likes, so no second read is needed and a
    // change by another process can't slip in between. No row back means that the set has no such
    // picture, which is an empty value and not an error.
    auto changed = connection->run("change_likes", { set.key, id, delta });
    if (changed.error) {
        return *changed.error;
    }
    if (row_count(changed.result.get()) == 0) {
        return std::optional<std::int32_t> {};
    }
    return std::optional<std::int32_t> { static_cast<std::int32_t>(integer_at(changed.result.get(), 0, 0)) };
}

LikeBatch PostgresStore::change_likes_together(std::vector<LikeChange> const& changes)
{
    // Every transaction locks its picture rows in one order (set, then picture) and its version
    // rows last, so none waits in a cycle; should the database still end one as a conflict (a
    // change by another program), it rolled it back and the batch is made again. Only then: a batch whose
    // connection was lost may have committed before the loss, and made again it would count its
    // likes twice, so it fails (503) instead.
    LikeBatch batch;
    // Starts true only to let the first attempt in. Each attempt clears it, and try_likes_together
    // sets it again for a conflict; after the third the failed batch is returned as it is.
    bool conflict = true;
    for (int attempt = 0; attempt < 3 && conflict; ++attempt) {
        conflict = false;
        batch = try_likes_together(changes, conflict);
    }
    return batch;
}

LikeBatch PostgresStore::try_likes_together(std::vector<LikeChange> const& changes, bool& conflict)
{
    LikeBatch batch;
    auto fail_all = [&](StoreError const& error) {
        batch.likes.assign(changes.size(), error);
        batch.sets.clear();
        return batch;
    };
    auto connection = m_pool.acquire();
    if (!connection) {
        return fail_all(no_connection());
    }
    // The batch commits without waiting for the disk, so its row locks go at once and a batch of
    // another process that wants one of its rows waits microseconds, not a disk flush; its likes
    // are answered only once a later commit of this session has reached the disk (below).
    Transaction transaction(*connection, "BEGIN; SET LOCAL synchronous_commit = off");
    if (auto failed = transaction.error()) {
        return fail_all(*failed);
    }
    auto read_version = [&](std::int64_t set_key) -> Result<SetVersion, StoreError> {
        auto found = connection->run("version", { set_key });
        if (found.error) {
            return *found.error;
        }
        if (row_count(found.result.get()) == 0) {
            return SetVersion {};
        }
        return SetVersion { integer_at(found.result.get(), 0, 0), integer_at(found.result.get(), 0, 1) };
    };
    std::vector<std::int64_t> changed_rows; // per entry of batch.sets
    for (auto const& change : changes) {
        bool known = false;
        for (auto const& moved : batch.sets) {
            known = known || moved.set_key == change.set.key;
        }
        if (!known) {
            auto found = connection->run("version_and_mark", { change.set.key });
            if (found.error) {
                return fail_all(*found.error);
            }
            auto const* rows = found.result.get();
            SetVersion const before { integer_at(rows, 0, 0), integer_at(rows, 0, 1) };
            batch.sets.push_back({ change.set.key, before, before, std::string(text_at(rows, 0, 2)) });
            changed_rows.push_back(0);
        }
    }
    // Rows in one order (set, then picture) in every batch, so two batches never wait on each other.
    std::vector<std::size_t> order(changes.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return std::pair(changes[a].set.key, changes[a].id) < std::pair(changes[b].set.key, changes[b].id);
    });
    batch.likes.assign(changes.size(), std::optional<std::int32_t> {});
    for (auto const i : order) {
        auto const& change = changes[i];
        auto changed = connection->run("change_likes", { change.set.key, change.id, change.delta });
        if (changed.error) {
            conflict = connection->usable() && ended_by_conflict(changed.result.get());
            return fail_all(*changed.error);
        }
        if (row_count(changed.result.get()) > 0) {
            batch.likes[i]
                = std::optional<std::int32_t> { static_cast<std::int32_t>(integer_at(changed.result.get(), 0, 0)) };
            for (std::size_t s = 0; s < batch.sets.size(); ++s) {
                changed_rows[s] += batch.sets[s].set_key == change.set.key ? 1 : 0;
            }
        }
    }
    // The versions move now, after every picture row of the batch is locked: the version rows are
    // the last locks it takes.
    if (auto moved = connection->exec("SET CONSTRAINTS ALL IMMEDIATE"); moved.error) {
        conflict = connection->usable() && ended_by_conflict(moved.result.get());
        return fail_all(*moved.error);
    }
    for (std::size_t s = 0; s < batch.sets.size(); ++s) {
        auto after = read_version(batch.sets[s].set_key);
        if (!after) {
            return fail_all(after.error());
        }
        batch.sets[s].after = *after;
    }
    if (auto failed = transaction.commit()) {
        return fail_all(*failed);
    }
    // A transaction with an identifier commits under the session's own synchronous_commit: with it
    // on (the default) its commit waits until the WAL up to it, this batch's commit included, is
    // on disk, and flushes of several processes share one write. Should it fail, whether the
    // batch lasts is unknown: it is reported failed, never acknowledged.
    if (auto flushed = connection->run("wait_for_disk", {}); flushed.error) {
        return fail_all(*flushed.error);
    }
    // A batch moves the version of each set it changed by one. Where it moved by more, another
    // transaction changed the set between the first read and the last: that move is left out, so
    // a cache reads the set again rather than patching this batch over a state it never saw.
    std::vector<LikeBatch::SetMove> vouched;
    for (std::size_t s = 0; s < batch.sets.size(); ++s) {
        if (batch.sets[s].after.counter - batch.sets[s].before.counter == (changed_rows[s] > 0 ? 1 : 0)) {
            vouched.push_back(batch.sets[s]);
        }
    }
    batch.sets = std::move(vouched);
    return batch;
}

Result<std::optional<PictureRecord>, StoreError> PostgresStore::picture(PictureSet const& set, std::int32_t id)
{
    auto connection = m_pool.acquire();
    if (!connection) {
        return no_connection();
    }
    auto found = connection->run("picture", { set.key, id });
    if (found.error) {
        return *found.error;
    }
    auto const* rows = found.result.get();
    if (row_count(rows) == 0) {
        return std::optional<PictureRecord> {};
    }
    // The keywords are placed in the order key_a, key_b, key_c, the same order as the slots of
    // set_keyword.
    PictureRecord record { id,
                           static_cast<std::int32_t>(integer_at(rows, 0, 0)),
                           { std::string(text_at(rows, 0, 1)), std::string(text_at(rows, 0, 2)),
                             std::string(text_at(rows, 0, 3)) } };
    return std::optional<PictureRecord> { std::move(record) };
}

Result<std::vector<std::int32_t>, StoreError> PostgresStore::popular(PictureSet const& set,
                                                                     std::optional<std::int64_t> limit)
{
    auto connection = m_pool.acquire();
    if (!connection) {
        return no_connection();
    }
    auto found = connection->run("popular", { set.key, limit ? Parameter(*limit) : Parameter::none() });
    if (found.error) {
        return *found.error;
    }
    std::vector<std::int32_t> ids;
    auto const* rows = found.result.get();
    ids.reserve(static_cast<std::size_t>(row_count(rows)));
    // The order of the rows is the result: most likes first, and the higher id first among equals,
    // so pictures 4 and 7 with 10 likes each come out as 7, 4. The index pictures_by_likes has the
    // same order.
    for (int row = 0; row < row_count(rows); ++row) {
        ids.push_back(static_cast<std::int32_t>(integer_at(rows, row, 0)));
    }
    return ids;
}

Result<bool, StoreError> PostgresStore::set_keyword(PictureSet const& set, std::int32_t id, int slot,
                                                    std::string_view keyword)
{
    // The slot indexes k_set_keyword, so it is checked before use.
    if (slot < 0 || slot > 2) {
        return StoreError::Failed;
    }
    auto connection = m_pool.acquire();
    if (!connection) {
        return no_connection();
    }
    // One statement: the keyword and the set's version (moved by the trigger) commit together.
    auto changed = connection->run(k_set_keyword[slot], { set.key, id, keyword });
    if (changed.error) {
        return *changed.error;
    }
    // PostgreSQL counts the rows matched, so writing the keyword a picture already has still gives
    // true; false means that there is no such picture.
    return affected_rows(changed.result.get()) > 0;
}

Result<SetVersion, StoreError> PostgresStore::version(PictureSet const& set)
{
    auto connection = m_pool.acquire();
    if (!connection) {
        return no_connection();
    }
    auto found = connection->run("version", { set.key });
    if (found.error) {
        return *found.error;
    }
    // An unknown set reads as a default SetVersion, as it does in snapshot().
    if (row_count(found.result.get()) == 0) {
        return SetVersion {};
    }
    return SetVersion { integer_at(found.result.get(), 0, 0), integer_at(found.result.get(), 0, 1) };
}

Result<SetSnapshot, StoreError> PostgresStore::snapshot(PictureSet const& set)
{
    auto connection = m_pool.acquire();
    if (!connection) {
        return no_connection();
    }
    // One snapshot of the database for both reads: the rows are exactly those of the version.
    Transaction transaction(*connection, "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    if (auto failed = transaction.error()) {
        return *failed;
    }
    auto version = connection->run("version", { set.key });
    if (version.error) {
        return *version.error;
    }
    SetSnapshot snapshot;
    if (row_count(version.result.get()) > 0) {
        snapshot.version
            = SetVersion { integer_at(version.result.get(), 0, 0), integer_at(version.result.get(), 0, 1) };
    }
    auto mark = connection->run("mark", {});
    if (mark.error) {
        return *mark.error;
    }
    snapshot.mark = std::string(text_at(mark.result.get(), 0, 0));
    auto found = connection->run("pictures", { set.key });
    if (found.error) {
        return *found.error;
    }
    auto const* rows = found.result.get();
    snapshot.pictures.reserve(static_cast<std::size_t>(row_count(rows)));
    for (int row = 0; row < row_count(rows); ++row) {
        snapshot.pictures.push_back(
            PictureRecord { static_cast<std::int32_t>(integer_at(rows, row, 0)),
                            static_cast<std::int32_t>(integer_at(rows, row, 1)),
                            { std::string(text_at(rows, row, 2)), std::string(text_at(rows, row, 3)),
                              std::string(text_at(rows, row, 4)) } });
    }
    if (auto failed = transaction.commit()) {
        return *failed;
    }
    return snapshot;
}

namespace {

// A mark as snapshot() writes it: the system identifier, "/", and a snapshot "xmin:xmax:xip,...".
bool is_snapshot_text(std::string_view text)
{
    int colons = 0;
    for (char c : text) {
        if (c == ':') {
            ++colons;
        } else if (!(c >= '0' && c <= '9') && !(c == ',' && colons == 2)) {
            return false;
        }
    }
    return colons == 2 && text.front() != ':';
}

}

Result<Ok, StoreError> PostgresStore::keep_mark(PictureSet const& set, std::string_view tag, std::string_view mark)
{
    auto connection = m_pool.acquire();
    if (!connection) {
        return no_connection();
    }
    if (m_marks_kept.fetch_add(1) % k_marks_between_prunes == k_marks_between_prunes - 1) {
        if (auto pruned = connection->run("prune_marks", { k_mark_lifetime_seconds }); pruned.error) {
            return *pruned.error;
        }
    }
    if (auto kept = connection->run("insert_mark", { set.key, tag, mark }); kept.error) {
        return *kept.error;
    }
    return Ok {};
}

Result<std::optional<std::vector<std::int32_t>>, StoreError> PostgresStore::changed_since(PictureSet const& set,
                                                                                          std::string_view tag)
{
    using Changed = std::optional<std::vector<std::int32_t>>;
    if (tag.find('\0') != std::string_view::npos) {
        return Changed {};
    }
    auto connection = m_pool.acquire();
    if (!connection) {
        return no_connection();
    }
    auto found = connection->run("find_mark", { set.key, tag });
    if (found.error) {
        return *found.error;
    }
    if (row_count(found.result.get()) == 0) {
        return Changed {};
    }
    std::string const mark(text_at(found.result.get(), 0, 0));
    auto const slash = mark.find('/');
    if (slash == std::string::npos) {
        return Changed {};
    }
    auto system = connection->run("system_identifier", {});
    if (system.error) {
        return *system.error;
    }
    // A mark of another database (this one restored from a dump of it, say) names transactions
    // of that one: it tells nothing here.
    std::string_view const snapshot = std::string_view(mark).substr(slash + 1);
    if (mark.substr(0, slash) != text_at(system.result.get(), 0, 0) || !is_snapshot_text(snapshot)) {
        return Changed {};
    }
    auto changed = connection->run("changed_since", { set.key, snapshot });
    if (changed.error) {
        return *changed.error;
    }
    auto const* rows = changed.result.get();
    std::vector<std::int32_t> ids;
    ids.reserve(static_cast<std::size_t>(row_count(rows)));
    for (int row = 0; row < row_count(rows); ++row) {
        ids.push_back(static_cast<std::int32_t>(integer_at(rows, row, 0)));
    }
    return Changed { std::move(ids) };
}

Result<PictureSet, StoreError> PostgresStore::ensure_set(std::string_view collection, SetKind kind)
{
    // The key is 0 for now because the database assigns it; this value serves to derive the table
    // name.
    PictureSet set { 0, std::string(collection), kind };
    auto const name = set.table_name();
    {
        // The block gives the connection back before find_set leases one. With a pool of one
        // connection, holding on to it here would make find_set wait forever.
        auto connection = m_pool.acquire();
        if (!connection) {
            return no_connection();
        }
        // Commits by itself. A set that is already there counts as success with no row inserted,
        // so both cases go on to read the row back.
        auto inserted = connection->run("insert_set", { name, collection, table_suffix(kind) });
        if (inserted.error) {
            return *inserted.error;
        }
    }
    // The row found may be older than this call, so it is passed on together with the collection
    // and kind that were asked for.
    return set_of_this_collection(find_set(name), collection, kind);
}

Result<std::size_t, StoreError> PostgresStore::add_pictures(PictureSet const& set,
                                                            std::vector<PictureRecord> const& pictures)
{
    auto connection = m_pool.acquire();
    if (!connection) {
        return no_connection();
    }
    Transaction transaction(*connection, "BEGIN");
    if (auto failed = transaction.error()) {
        return *failed;
    }
    // The import is all or nothing: a failing picture returns early, and the rollback takes back
    // those inserted before it.
    std::size_t added = 0;
    for (auto const& picture : pictures) {
        auto inserted = connection->run(
            "insert_picture",
            { set.key, picture.id, picture.likes, picture.keys[0], picture.keys[1], picture.keys[2] });
        if (inserted.error) {
            return *inserted.error;
        }
        // One for a new picture, none for an id that the set already has, whose likes and keywords
        // stay untouched. Five pictures of which two exist give 3.
        added += static_cast<std::size_t>(affected_rows(inserted.result.get()));
    }
    if (auto failed = transaction.commit()) {
        return *failed;
    }
    return added;
}

Result<std::int32_t, StoreError> PostgresStore::highest_id(PictureSet const& set)
{
    auto connection = m_pool.acquire();
    if (!connection) {
        return no_connection();
    }
    auto found = connection->run("highest_id", { set.key });
    if (found.error) {
        return *found.error;
    }
    // An aggregate gives one row even without pictures, and COALESCE turns its NULL into 0.
    return static_cast<std::int32_t>(integer_at(found.result.get(), 0, 0));
}

Result<std::optional<OriginalRecord>, StoreError> PostgresStore::original(std::string_view collection, std::int32_t id)
{
    auto connection = m_pool.acquire();
    if (!connection) {
        return no_connection();
    }
    auto found = connection->run("original", { collection, id });
    if (found.error) {
        return *found.error;
    }
    auto const* rows = found.result.get();
    if (row_count(rows) == 0) {
        return std::optional<OriginalRecord> {};
    }
    return std::optional<OriginalRecord> { OriginalRecord { id, static_cast<int>(integer_at(rows, 0, 0)),
                                                            static_cast<int>(integer_at(rows, 0, 1)),
                                                            format_of(text_at(rows, 0, 2)) } };
}

Result<bool, StoreError> PostgresStore::add_original(std::string_view collection, OriginalRecord const& original)
{
    auto connection = m_pool.acquire();
    if (!connection) {
        return no_connection();
    }
    auto inserted = connection->run(
        "insert_original", { collection, original.id, original.width, original.height, format_word(original.format) });
    if (inserted.error) {
        return *inserted.error;
    }
    return affected_rows(inserted.result.get()) > 0;
}

}
