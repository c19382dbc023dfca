// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "server/store/OpeningStore.h"

#include <algorithm>
#include <cstdio>

namespace lumora::server {

// Stands in for a store that may not be reachable yet. A thread started here calls the opener
// until it yields a store, pausing longer after each failure, and then ends. Until then the store
// calls answer with not_yet() at once instead of blocking; afterwards they pass straight through.
// m_mutex guards the store pointer and the flags, and m_changed wakes both the waiting callers and
// the pausing thread. The first delay is at least 1 ms because doubling zero would retry without
// pause, and the longest is never below the first.
OpeningStore::OpeningStore(Opener opener, bool shared_by_processes, std::chrono::milliseconds first_delay,
                           std::chrono::milliseconds longest_delay)
    : m_opener(std::move(opener))
    , m_shared_by_processes(shared_by_processes)
    , m_first_delay(std::max(first_delay, std::chrono::milliseconds(1)))
    , m_longest_delay(std::max(longest_delay, m_first_delay))
    , m_trier([this] { keep_trying(); })
{
}

OpeningStore::~OpeningStore()
{
    {
        std::lock_guard lock(m_mutex);
        // Set under the lock, so that keep_trying cannot test the flag, miss the notify and sleep
        // out its whole delay. An attempt already running is not cut short; join() waits for it.
        m_stopping = true;
    }
    m_changed.notify_all();
    m_trier.join();
}

void OpeningStore::keep_trying()
{
    auto delay = m_first_delay;
    bool told = false;
    for (;;) {
        std::string why;
        // Called without the lock, so a slow attempt does not hold up callers asking whether the
        // store is there.
        auto store = m_opener(why);
        std::unique_lock lock(m_mutex);
        m_tried = true;
        if (store) {
            m_store = std::move(*store);
            if (told) {
                std::fprintf(stderr, "lumora-server: the database is reached, serving\n");
            }
            m_changed.notify_all();
            return;
        }
        if (!told) {
            // Waiters for the first attempt need waking only once, and the log gets one line
            // however many attempts fail.
            told = true;
            m_changed.notify_all();
            std::fprintf(
                stderr,
                "lumora-server: the database cannot be reached yet (%s); trying again, answering 503 meanwhile\n",
                why.c_str());
        }
        // A schema error skips the doubling and goes straight to the longest pause.
        if (store.error() == StoreError::Schema) {
            delay = m_longest_delay;
        }
        // The lock is released during the pause. Only stopping ends it early; other wakeups go
        // back to waiting for the rest of the delay.
        if (m_changed.wait_for(lock, delay, [this] { return m_stopping; })) {
            return;
        }
        // With a first delay of 100 ms and a longest of 1000 ms the pauses are 100, 200, 400, 800,
        // then 1000 each time.
        delay = std::min(delay * 2, m_longest_delay);
    }
}

CatalogStore* OpeningStore::opened() const
{
    std::lock_guard lock(m_mutex);
    // The pointer may be used after the lock is released: the trying thread ends once it has set
    // m_store, so the store is not replaced while this object lives.
    return m_store.get();
}

bool OpeningStore::is_open() const { return opened() != nullptr; }

bool OpeningStore::wait_first_attempt()
{
    std::unique_lock lock(m_mutex);
    // Ends after one attempt whatever its result, so false means that it failed or that the object
    // is stopping, not that trying is over.
    m_changed.wait(lock, [this] { return m_tried || m_stopping; });
    return m_store != nullptr;
}

bool OpeningStore::wait_open(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    // Stopping also ends the wait, hence the second look at m_store before reporting success.
    return m_changed.wait_for(lock, timeout, [this] { return m_store != nullptr || m_stopping; }) && m_store != nullptr;
}

Result<std::optional<PictureSet>, StoreError> OpeningStore::find_set(std::string_view table_name)
{
    auto* store = opened();
    if (store == nullptr) {
        return not_yet();
    }
    return store->find_set(table_name);
}

Result<std::optional<std::int32_t>, StoreError> OpeningStore::change_likes(PictureSet const& set, std::int32_t id,
                                                                           int delta)
{
    // A change refused here is not queued for later; the caller has to send it again.
    auto* store = opened();
    if (store == nullptr) {
        return not_yet();
    }
    return store->change_likes(set, id, delta);
}

LikeBatch OpeningStore::change_likes_together(std::vector<LikeChange> const& changes)
{
    if (auto* store = opened()) {
        return store->change_likes_together(changes);
    }
    LikeBatch batch;
    // One outcome per change, as callers match them by position: three changes get three refusals.
    // No set is listed as moved.
    batch.likes.assign(changes.size(), not_yet());
    return batch;
}

Result<std::optional<PictureRecord>, StoreError> OpeningStore::picture(PictureSet const& set, std::int32_t id)
{
    auto* store = opened();
    if (store == nullptr) {
        return not_yet();
    }
    return store->picture(set, id);
}

Result<std::vector<std::int32_t>, StoreError> OpeningStore::popular(PictureSet const& set,
                                                                    std::optional<std::int64_t> limit)
{
    auto* store = opened();
    if (store == nullptr) {
        return not_yet();
    }
    return store->popular(set, limit);
}

Result<bool, StoreError> OpeningStore::set_keyword(PictureSet const& set, std::int32_t id, int slot,
                                                   std::string_view keyword)
{
    auto* store = opened();
    if (store == nullptr) {
        return not_yet();
    }
    return store->set_keyword(set, id, slot, keyword);
}

Result<SetVersion, StoreError> OpeningStore::version(PictureSet const& set)
{
    auto* store = opened();
    if (store == nullptr) {
        return not_yet();
    }
    return store->version(set);
}

Result<SetSnapshot, StoreError> OpeningStore::snapshot(PictureSet const& set)
{
    auto* store = opened();
    if (store == nullptr) {
        return not_yet();
    }
    return store->snapshot(set);
}

Result<Ok, StoreError> OpeningStore::keep_mark(PictureSet const& set, std::string_view tag, std::string_view mark)
{
    auto* store = opened();
    if (store == nullptr) {
        return not_yet();
    }
    return store->keep_mark(set, tag, mark);
}

Result<std::optional<std::vector<std::int32_t>>, StoreError> OpeningStore::changed_since(PictureSet const& set,
                                                                                         std::string_view tag)
{
    auto* store = opened();
    // An error, unlike the empty optional, which would say that an open store cannot tell the
    // changes.
    if (store == nullptr) {
        return not_yet();
    }
    return store->changed_since(set, tag);
}

Result<PictureSet, StoreError> OpeningStore::ensure_set(std::string_view collection, SetKind kind)
{
    auto* store = opened();
    if (store == nullptr) {
        return not_yet();
    }
    return store->ensure_set(collection, kind);
}

Result<std::size_t, StoreError> OpeningStore::add_pictures(PictureSet const& set,
                                                           std::vector<PictureRecord> const& pictures)
{
    auto* store = opened();
    if (store == nullptr) {
        return not_yet();
    }
    return store->add_pictures(set, pictures);
}

Result<std::int32_t, StoreError> OpeningStore::highest_id(PictureSet const& set)
{
    auto* store = opened();
    // Zero would claim that the set is empty, so a store not yet open has to answer with an error.
    if (store == nullptr) {
        return not_yet();
    }
    return store->highest_id(set);
}

Result<std::optional<OriginalRecord>, StoreError> OpeningStore::original(std::string_view collection, std::int32_t id)
{
    auto* store = opened();
    if (store == nullptr) {
        return not_yet();
    }
    return store->original(collection, id);
}

Result<bool, StoreError> OpeningStore::add_original(std::string_view collection, OriginalRecord const& original)
{
    auto* store = opened();
    // Likewise not false, which would mean that the identifier already has an original.
    if (store == nullptr) {
        return not_yet();
    }
    return store->add_original(collection, original);
}

}
