// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "server/http/FileCache.h"

#include <unistd.h>

#include <cerrno>

namespace lumora::server {

namespace {

// A kept entry is tried first; a missing or aged one leads to open_file, whose result replaces the
// entry and whose failure drops it. The map and the use list hold the same paths, each entry
// pointing at its own list node, so both change together under m_mutex. The lock is not held
// during open_file, so two threads may open one path at once, and the later keep wins.
constexpr auto k_trust = std::chrono::seconds(1);

}

std::optional<CachedFile> FileCache::recent(std::string const& relative)
{
    std::lock_guard lock(m_mutex);
    auto found = m_entries.find(relative);
    if (found == m_entries.end() || m_clock() - found->second.checked >= k_trust) {
        return std::nullopt;
    }
    // A hit leaves `checked` alone, so even a busy file is opened anew: checked at 10.0 s, it is
    // served at 10.9 s and reopened at 11.0 s.
    m_uses.splice(m_uses.begin(), m_uses, found->second.use);
    return found->second.file;
}

void FileCache::forget(std::string const& relative)
{
    std::lock_guard lock(m_mutex);
    auto found = m_entries.find(relative);
    if (found != m_entries.end()) {
        m_uses.erase(found->second.use);
        m_entries.erase(found);
    }
}

void FileCache::keep(std::string const& relative, CachedFile const& file)
{
    std::lock_guard lock(m_mutex);
    auto const now = m_clock();
    auto found = m_entries.find(relative);
    if (found != m_entries.end()) {
        // Replies still sending the old file keep its descriptor open through their shared
        // pointer.
        found->second.file = file;
        found->second.checked = now;
        m_uses.splice(m_uses.begin(), m_uses, found->second.use);
    } else {
        m_uses.push_front(relative);
        m_entries.emplace(relative, Entry { file, now, m_uses.begin() });
    }
    while (!m_uses.empty() && m_entries.size() > m_most_files) {
        // The map entry goes first, because its key is read from the list node that pop_back
        // destroys.
        m_entries.erase(m_uses.back());
        m_uses.pop_back();
    }
}

Result<CachedFile, FileError> FileCache::open(std::string const& relative)
{
    if (auto known = recent(relative)) {
        return std::move(*known);
    }
    auto file = m_files.open_file(relative);
    if (!file) {
        forget(relative);
        return file.error();
    }
    CachedFile opened { std::make_shared<UniqueFd const>(std::move(file->fd)), file->size, file->modified,
                        std::move(file->etag) };
    keep(relative, opened);
    return opened;
}

}
