// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "server/store/CatalogStore.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace lumora::server {

// A store in front of another that turns like changes into batches. Changes wait in a queue;
// a writer thread of its own takes every change waiting, stores them in one call of
// change_likes_together and then hands each its own outcome. An outcome is given only after
// its change is committed, so nothing acknowledged can be lost. Nobody waits for the store on
// their own thread unless they call change_likes(), which waits for its outcome. Everything
// else goes straight through; found sets are remembered (sets are never removed), so a like
// can name its set without asking the store.
class GroupedLikes final : public CatalogStore {
public:
    using Outcome = Result<std::optional<std::int32_t>, StoreError>;
    // Told of every batch after it is committed, before any of its outcomes is given.
    using Committed = std::function<void(std::vector<LikeChange> const&, LikeBatch const&)>;

    explicit GroupedLikes(CatalogStore& store, std::size_t largest_batch = 1024);
    ~GroupedLikes() override; // stores what is queued, then ends the writer

    void on_committed(Committed listener);

    // Queues a change; `done` gets its outcome on the writer thread.
    void submit(LikeChange change, std::function<void(Outcome)> done);
    // The set of this table name when it has been found before.
    std::optional<PictureSet> known_set(std::string_view table_name);

    Outcome change_likes(PictureSet const& set, std::int32_t id, int delta) override;
    LikeBatch change_likes_together(std::vector<LikeChange> const& changes) override;
    Result<std::optional<PictureSet>, StoreError> find_set(std::string_view table_name) override;

    bool changed_by_other_processes() const override { return m_store.changed_by_other_processes(); }
    std::optional<PoolUse> pool_use() const override { return m_store.pool_use(); }
    Result<std::optional<PictureRecord>, StoreError> picture(PictureSet const& set, std::int32_t id) override
    {
        return m_store.picture(set, id);
    }
    Result<std::vector<std::int32_t>, StoreError> popular(PictureSet const& set,
                                                          std::optional<std::int64_t> limit) override
    {
        return m_store.popular(set, limit);
    }
    Result<bool, StoreError> set_keyword(PictureSet const& set, std::int32_t id, int slot,
                                         std::string_view keyword) override
    {
        return m_store.set_keyword(set, id, slot, keyword);
    }
    Result<SetVersion, StoreError> version(PictureSet const& set) override { return m_store.version(set); }
    Result<SetSnapshot, StoreError> snapshot(PictureSet const& set) override { return m_store.snapshot(set); }
    Result<Ok, StoreError> keep_mark(PictureSet const& set, std::string_view tag, std::string_view mark) override
    {
        return m_store.keep_mark(set, tag, mark);
    }
    Result<std::optional<std::vector<std::int32_t>>, StoreError> changed_since(PictureSet const& set,
                                                                               std::string_view tag) override
    {
        return m_store.changed_since(set, tag);
    }
    Result<PictureSet, StoreError> ensure_set(std::string_view collection, SetKind kind) override
    {
        return m_store.ensure_set(collection, kind);
    }
    Result<std::size_t, StoreError> add_pictures(PictureSet const& set,
                                                 std::vector<PictureRecord> const& pictures) override
    {
        return m_store.add_pictures(set, pictures);
    }
    Result<std::int32_t, StoreError> highest_id(PictureSet const& set) override { return m_store.highest_id(set); }
    Result<std::optional<OriginalRecord>, StoreError> original(std::string_view collection, std::int32_t id) override
    {
        return m_store.original(collection, id);
    }
    Result<bool, StoreError> add_original(std::string_view collection, OriginalRecord const& original) override
    {
        return m_store.add_original(collection, original);
    }

private:
    struct Waiting {
        LikeChange change;
        std::function<void(Outcome)> done;
    };

    void write();
    void store_batch(std::vector<Waiting>& batch);

    CatalogStore& m_store;
    std::size_t m_largest_batch;
    Committed m_committed;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Waiting> m_waiting;
    bool m_stopping = false;
    std::mutex m_sets_mutex;
    std::map<std::string, PictureSet, std::less<>> m_sets;
    std::thread m_writer;
};

}
