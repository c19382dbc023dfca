// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "server/store/GroupedLikes.h"

#include <future>

namespace lumora::server {

// Likes queued under m_mutex go in batches from one writer thread to the wrapped store, the
// listener is told, and then each callback gets its outcome. Batches passed in directly skip the
// queue but reach the same listener, on the caller's thread. The writer starts here and uses the
// other members at once, so m_writer must stay the last one declared.
GroupedLikes::GroupedLikes(CatalogStore& store, std::size_t largest_batch)
    : m_store(store)
    , m_largest_batch(largest_batch)
    , m_writer([this] { write(); })
{
}

GroupedLikes::~GroupedLikes()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_writer.join();
}

void GroupedLikes::on_committed(Committed listener)
{
    std::lock_guard lock(m_mutex);
    m_committed = std::move(listener);
}

void GroupedLikes::submit(LikeChange change, std::function<void(Outcome)> done)
{
    bool wake = false;
    {
        std::lock_guard lock(m_mutex);
        // Only a change that finds the queue empty has to notify: otherwise the writer is already
        // notified or busy, and it checks the queue again before sleeping.
        wake = m_waiting.empty();
        m_waiting.push_back(Waiting { std::move(change), std::move(done) });
    }
    if (wake) {
        m_wake.notify_one();
    }
}

GroupedLikes::Outcome GroupedLikes::change_likes(PictureSet const& set, std::int32_t id, int delta)
{
    std::promise<Outcome> promise;
    auto outcome = promise.get_future();
    // The captured reference stays good because get() blocks until the callback has run. On the
    // writer thread itself this call would wait forever.
    submit(LikeChange { set, id, delta }, [&promise](Outcome result) { promise.set_value(std::move(result)); });
    return outcome.get();
}

void GroupedLikes::write()
{
    std::vector<Waiting> batch;
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [&] { return m_stopping || !m_waiting.empty(); });
            if (m_waiting.empty()) {
                return;
            }
            // With 1500 changes waiting and a limit of 1024, this round takes 1024; the next wait
            // returns at once and takes the other 476.
            while (!m_waiting.empty() && batch.size() < m_largest_batch) {
                batch.push_back(std::move(m_waiting.front()));
                m_waiting.pop_front();
            }
        }
        store_batch(batch);
        batch.clear();
    }
}

void GroupedLikes::store_batch(std::vector<Waiting>& batch)
{
    std::vector<LikeChange> changes;
    changes.reserve(batch.size());
    for (auto const& waiting : batch) {
        changes.push_back(waiting.change);
    }
    LikeBatch stored;
    try {
        stored = m_store.change_likes_together(changes);
        Committed listener;
        {
            std::lock_guard lock(m_mutex);
            // Copied so that it runs without the lock: a listener that calls submit() would
            // otherwise deadlock.
            listener = m_committed;
        }
        if (listener) {
            listener(changes, stored);
        }
    } catch (...) {
        // Whatever the store did is unknown: every change of the batch is reported failed.
        stored.likes.assign(changes.size(), StoreError::Failed);
    }
    for (std::size_t i = 0; i < batch.size(); ++i) {
        // If the store returns fewer outcomes than changes, the rest are reported failed, so every
        // callback still runs.
        batch[i].done(i < stored.likes.size() ? std::move(stored.likes[i]) : Outcome(StoreError::Failed));
    }
}

LikeBatch GroupedLikes::change_likes_together(std::vector<LikeChange> const& changes)
{
    auto stored = m_store.change_likes_together(changes);
    Committed listener;
    {
        std::lock_guard lock(m_mutex);
        listener = m_committed;
    }
    if (listener) {
        listener(changes, stored);
    }
    return stored;
}

Result<std::optional<PictureSet>, StoreError> GroupedLikes::find_set(std::string_view table_name)
{
    if (auto known = known_set(table_name)) {
        return std::optional<PictureSet> { std::move(*known) };
    }
    auto found = m_store.find_set(table_name);
    if (found && *found) {
        // Misses and errors are not remembered, so a set made later is still found.
        std::lock_guard lock(m_sets_mutex);
        m_sets.emplace(std::string(table_name), **found);
    }
    return found;
}

std::optional<PictureSet> GroupedLikes::known_set(std::string_view table_name)
{
    std::lock_guard lock(m_sets_mutex);
    auto found = m_sets.find(table_name);
    if (found == m_sets.end()) {
        return std::nullopt;
    }
    return found->second;
}

}
