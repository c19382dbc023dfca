// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "server/store/CatalogStore.h"
#include "server/store/SqliteStatement.h"

#include <chrono>
#include <deque>
#include <map>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

struct sqlite3;

namespace lumora::server {

// The store in one SQLite file (WAL journal). All sets share one pictures table keyed by the set,
// so a table name from a client only ever selects a row of picture_sets and never names SQL.
// Triggers move a set's version with every change in the same statement that makes it, which
// is what the catalog cache compares. Writes go through one connection, its statements prepared
// once, used under a mutex, which keeps a like count strictly serial; reads through another.
class SqliteStore final : public CatalogStore {
public:
    static Result<std::unique_ptr<SqliteStore>, StoreError> open(std::filesystem::path const& file);
    ~SqliteStore() override;

    // How long a call waits for another program's write lock before it answers Busy.
    void set_busy_timeout(std::chrono::milliseconds timeout);

    SqliteStore(SqliteStore const&) = delete;
    SqliteStore& operator=(SqliteStore const&) = delete;

    Result<std::optional<PictureSet>, StoreError> find_set(std::string_view table_name) override;
    Result<std::optional<std::int32_t>, StoreError> change_likes(PictureSet const& set, std::int32_t id,
                                                                 int delta) override;
    LikeBatch change_likes_together(std::vector<LikeChange> const& changes) override;
    Result<std::optional<PictureRecord>, StoreError> picture(PictureSet const& set, std::int32_t id) override;
    Result<std::vector<std::int32_t>, StoreError> popular(PictureSet const& set,
                                                          std::optional<std::int64_t> limit) override;
    Result<bool, StoreError> set_keyword(PictureSet const& set, std::int32_t id, int slot,
                                         std::string_view keyword) override;
    Result<SetVersion, StoreError> version(PictureSet const& set) override;
    Result<SetSnapshot, StoreError> snapshot(PictureSet const& set) override;
    Result<Ok, StoreError> keep_mark(PictureSet const& set, std::string_view tag, std::string_view mark) override;
    Result<std::optional<std::vector<std::int32_t>>, StoreError> changed_since(PictureSet const& set,
                                                                               std::string_view tag) override;
    Result<PictureSet, StoreError> ensure_set(std::string_view collection, SetKind kind) override;
    Result<std::size_t, StoreError> add_pictures(PictureSet const& set,
                                                 std::vector<PictureRecord> const& pictures) override;
    Result<std::int32_t, StoreError> highest_id(PictureSet const& set) override;
    Result<std::optional<OriginalRecord>, StoreError> original(std::string_view collection, std::int32_t id) override;
    Result<bool, StoreError> add_original(std::string_view collection, OriginalRecord const& original) override;

    // The schema version this program writes and the one the file holds.
    static int schema_version();
    Result<int, StoreError> stored_schema_version();

private:
    explicit SqliteStore(sqlite3* db) : m_db(db) { }
    bool prepare();
    bool prepare_reads();
    bool exec(char const* sql);
    bool migrate();
    std::optional<int> read_schema_version();
    static Result<SetVersion, StoreError> read_version(SqliteStatement& statement, sqlite3* db, std::int64_t set_key);

    // A write waits for m_mutex and then for another program's lock within one bound in all, the
    // busy timeout: a keyword change behind a waiting batch of likes gives up when a like would.
    class BoundedWrite;

    sqlite3* m_db = nullptr;
    std::timed_mutex m_mutex;
    std::chrono::milliseconds m_busy_timeout { 5000 };

    // Reads go through a second connection of their own: in WAL mode a reader never waits for a
    // writer, so a write that waits for another program's lock holds up no catalog, details or
    // popular list.
    sqlite3* m_read_db = nullptr;
    std::mutex m_read_mutex;
    SqliteStatement m_read_find_set;
    SqliteStatement m_read_picture;
    SqliteStatement m_read_popular;
    SqliteStatement m_read_version;
    SqliteStatement m_read_pictures;
    SqliteStatement m_read_original;
    SqliteStatement m_read_mark;
    SqliteStatement m_read_changed;

    SqliteStatement m_insert_set;
    SqliteStatement m_change_likes;
    SqliteStatement m_set_key[3];
    SqliteStatement m_version;
    SqliteStatement m_insert_picture;
    SqliteStatement m_highest_id;
    SqliteStatement m_insert_original;
    SqliteStatement m_insert_mark;
    SqliteStatement m_prune_marks;
    // Marks older than their lifetime are pruned once in so many kept (a client holding such a
    // catalog is sent it whole again). A process notes at most a tag a second or so (the site keeps
    // a catalog a second), so a week's marks stay a few hundred thousand rows.
    static constexpr std::int64_t k_mark_lifetime_seconds = 7 * 24 * 3600;
    static constexpr std::uint64_t k_marks_between_prunes = 256;
    std::uint64_t m_marks_kept = 0;
    // The marks this process kept last, whether or not they reached the file yet.
    static constexpr std::size_t k_marks_remembered = 4096;
    void remember_mark(std::int64_t set_key, std::string tag, std::int64_t version);
    std::mutex m_marks_mutex;
    std::map<std::pair<std::int64_t, std::string>, std::int64_t> m_recent_marks;
    std::deque<std::pair<std::int64_t, std::string>> m_recent_order;
};

}
