// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "server/store/CatalogStore.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace lumora::server {

// A store that opens in the background, so that the server listens (and answers what needs no
// store) while the database is still coming up. Until the store is open every call fails with
// StoreError::Busy (answered 503 with Retry-After); a thread of its own tries again with a
// delay that doubles from `first_delay` up to `longest_delay`. The first failure and the
// opening are logged once each; a failure that retrying cannot mend (a database of a newer
// program, statements that do not prepare) is logged and retried all the same, at the longest
// delay, since a person is then at work on it.
class OpeningStore final : public CatalogStore {
public:
    using Opener = std::function<Result<std::unique_ptr<CatalogStore>, StoreError>(std::string& why)>;

    OpeningStore(Opener opener, bool shared_by_processes,
                 std::chrono::milliseconds first_delay = std::chrono::milliseconds(250),
                 std::chrono::milliseconds longest_delay = std::chrono::seconds(8));
    ~OpeningStore() override; // ends the retries

    bool is_open() const;
    // Waits up to `timeout` for the store to open; true when it is.
    bool wait_open(std::chrono::milliseconds timeout);
    // Waits until the first attempt has ended either way; true when the store is open.
    bool wait_first_attempt();

    Result<std::optional<PictureSet>, StoreError> find_set(std::string_view table_name) override;
    Result<std::optional<std::int32_t>, StoreError> change_likes(PictureSet const& set, std::int32_t id,
                                                                 int delta) override;
    LikeBatch change_likes_together(std::vector<LikeChange> const& changes) override;
    bool changed_by_other_processes() const override { return m_shared_by_processes; }
    std::optional<PoolUse> pool_use() const override
    {
        auto* store = opened();
        return store ? store->pool_use() : std::nullopt;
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

private:
    void keep_trying();
    CatalogStore* opened() const;
    static StoreError not_yet() { return StoreError(StoreError::Busy, "the database has not been reached yet"); }

    Opener m_opener;
    bool const m_shared_by_processes;
    std::chrono::milliseconds const m_first_delay;
    std::chrono::milliseconds const m_longest_delay;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stopping = false;
    bool m_tried = false;
    std::unique_ptr<CatalogStore> m_store; // set once, never replaced
    std::thread m_trier;
};

}
