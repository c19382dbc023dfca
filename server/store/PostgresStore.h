// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "server/store/CatalogStore.h"
#include "server/store/PostgresPool.h"

#include <atomic>
#include <memory>
#include <string>

namespace lumora::server {

// The store in a PostgreSQL database, for collections served by several processes. The tables
// match SqliteStore's: all sets share one pictures table keyed by the set, and a trigger moves
// the set's version in the same transaction as every change, so each process's catalog cache
// sees a change made by any other. The version is a sum of counters, one per database session,
// each moved once when its transaction commits: likes in several processes never wait for one
// another on it. Every call takes a connection from a pool for its length;
// a lost connection fails that call with StoreError::Busy and is made anew for the next one.
class PostgresStore final : public CatalogStore {
public:
    // `uri` is a libpq connection string (postgresql://user@host:port/dbname). The schema is made
    // or brought forward first, under a lock, so processes starting together do it once.
    static Result<std::unique_ptr<PostgresStore>, StoreError> open(std::string const& uri, std::size_t connections,
                                                                   std::string* why = nullptr);

    Result<std::optional<PictureSet>, StoreError> find_set(std::string_view table_name) override;
    Result<std::optional<std::int32_t>, StoreError> change_likes(PictureSet const& set, std::int32_t id,
                                                                 int delta) override;
    LikeBatch change_likes_together(std::vector<LikeChange> const& changes) override;
    bool changed_by_other_processes() const override { return true; }
    std::optional<PoolUse> pool_use() const override
    {
        auto const use = m_pool.use();
        return PoolUse { use.open - use.idle, use.idle, use.size };
    }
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

    // The schema version this program writes and the one the database holds.
    static int schema_version();
    Result<int, StoreError> stored_schema_version();

private:
    StoreError no_connection() const;
    LikeBatch try_likes_together(std::vector<LikeChange> const& changes, bool& conflict);
    explicit PostgresStore(std::string const& uri, std::size_t connections);

    PostgresPool m_pool;
    // Marks older than their lifetime are pruned once in so many kept (a client holding such a
    // catalog is sent it whole again). A process notes at most a tag a second or so (the site keeps
    // a catalog a second), so a week's marks stay a few hundred thousand rows.
    static constexpr std::int64_t k_mark_lifetime_seconds = 7 * 24 * 3600;
    static constexpr std::uint64_t k_marks_between_prunes = 256;
    std::atomic<std::uint64_t> m_marks_kept { 0 };
};

}
