#include "server/store/GroupedLikes.h"

namespace lumora::server {

Result<std::optional<std::int32_t>, StoreError> GroupedLikes::change_likes(PictureSet const& set, std::int32_t id,
                                                                           int delta)
{
    Waiting mine { LikeChange { set, id, delta }, std::nullopt };
    std::unique_lock lock(m_mutex);
    m_waiting.push_back(&mine);
    while (!mine.outcome) {
        if (!m_leading) {
            lead(lock);
        } else {
            m_done.wait(lock);
        }
    }
    return std::move(*mine.outcome);
}

void GroupedLikes::lead(std::unique_lock<std::mutex>& lock)
{
    m_leading = true;
    std::vector<Waiting*> batch;
    while (!m_waiting.empty() && batch.size() < m_largest_batch) {
        batch.push_back(m_waiting.front());
        m_waiting.pop_front();
    }
    std::vector<LikeChange> changes;
    changes.reserve(batch.size());
    for (auto* waiting : batch) {
        changes.push_back(waiting->change);
    }
    lock.unlock();
    LikeBatch stored;
    try {
        stored = m_store.change_likes_together(changes);
        if (m_committed) {
            m_committed(changes, stored);
        }
    } catch (...) {
        // Whatever the store did is unknown: every caller hears a failure and the next one leads.
        stored.likes.assign(changes.size(), StoreError::Failed);
    }
    lock.lock();
    for (std::size_t i = 0; i < batch.size(); ++i) {
        batch[i]->outcome = i < stored.likes.size() ? std::move(stored.likes[i])
                                                    : Result<std::optional<std::int32_t>, StoreError>(StoreError::Failed);
    }
    m_leading = false;
    m_done.notify_all();
}

LikeBatch GroupedLikes::change_likes_together(std::vector<LikeChange> const& changes)
{
    auto stored = m_store.change_likes_together(changes);
    if (m_committed) {
        m_committed(changes, stored);
    }
    return stored;
}

}
