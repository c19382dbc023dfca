#pragma once

#include "server/store/CatalogStore.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace lumora::server {

// A store in front of another that turns the like changes of many threads into batches: the
// first caller to find no batch under way takes every change waiting (its own among them),
// stores them in one call of change_likes_together, hands each caller its own outcome and then
// leaves; whoever still waits carries on. A caller returns only after its change is committed,
// so nothing acknowledged can be lost. Everything else goes straight through.
class GroupedLikes final : public CatalogStore {
public:
    // Told of every batch after it is committed, before any of its callers returns.
    using Committed = std::function<void(std::vector<LikeChange> const&, LikeBatch const&)>;

    explicit GroupedLikes(CatalogStore& store, std::size_t largest_batch = 256)
        : m_store(store), m_largest_batch(largest_batch)
    {
    }

    void on_committed(Committed listener) { m_committed = std::move(listener); }

    Result<std::optional<std::int32_t>, StoreError> change_likes(PictureSet const& set, std::int32_t id,
                                                                 int delta) override;
    LikeBatch change_likes_together(std::vector<LikeChange> const& changes) override;

    bool changed_by_other_processes() const override { return m_store.changed_by_other_processes(); }
    Result<std::optional<PictureSet>, StoreError> find_set(std::string_view table_name) override
    {
        return m_store.find_set(table_name);
    }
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

private:
    struct Waiting {
        LikeChange change;
        std::optional<Result<std::optional<std::int32_t>, StoreError>> outcome;
    };

    void lead(std::unique_lock<std::mutex>& lock);

    CatalogStore& m_store;
    std::size_t m_largest_batch;
    Committed m_committed;
    std::mutex m_mutex;
    std::condition_variable m_done;
    std::deque<Waiting*> m_waiting;
    bool m_leading = false;
};

}
