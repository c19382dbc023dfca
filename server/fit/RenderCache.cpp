// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "server/fit/RenderCache.h"

#include "platform/core/FileWrites.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace lumora::server {

namespace {

// Keeps an index in memory of the .jpg files in one folder: a map from key to size and open
// descriptor, and a list of keys in order of use whose iterators the map holds. The constructor
// fills both from the folder; afterwards find moves a key to the front, and add writes a file and
// enters it there. Once either has opened a file, make_room works from the back of the list until
// the byte and descriptor limits hold. One mutex guards the index and its totals.
std::shared_ptr<UniqueFd const> open_read(std::filesystem::path const& file)
{
    int const fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return nullptr;
    }
    return std::make_shared<UniqueFd const>(fd);
}

// The length test demands at least one character before the extension: "a.jpg" gives the key "a",
// while names with a leading dot are passed over.
bool is_key_file(std::string const& name) { return name.size() > 4 && name.ends_with(".jpg") && name.front() != '.'; }

}

RenderCache::RenderCache(std::filesystem::path folder, std::uint64_t capacity, std::size_t open_files)
    : m_folder(std::move(folder))
    , m_capacity(capacity)
    , m_open_files(open_files)
{
    std::error_code ec;
    std::filesystem::create_directories(m_folder, ec);
    // Set only here, so find and add can read it before they take the lock.
    m_usable = !ec && std::filesystem::is_directory(m_folder, ec);
    if (m_usable) {
        read_folder();
    }
}

void RenderCache::read_folder()
{
    struct Found {
        std::string key;
        std::uint64_t size;
        std::filesystem::file_time_type modified;
    };
    std::vector<Found> found;
    std::error_code ec;
    for (auto const& entry : std::filesystem::directory_iterator(m_folder, ec)) {
        std::string const name = entry.path().filename().string();
        std::error_code entry_ec;
        if (!is_key_file(name) || !entry.is_regular_file(entry_ec)) {
            continue;
        }
        auto const size = entry.file_size(entry_ec);
        auto const modified = entry.last_write_time(entry_ec);
        if (!entry_ec) {
            found.push_back({ name.substr(0, name.size() - 4), size, modified });
        }
    }
    // Oldest first, so that the newest end up most recently used.
    std::sort(found.begin(), found.end(), [](Found const& a, Found const& b) { return a.modified < b.modified; });
    std::lock_guard lock(m_mutex);
    for (auto const& file : found) {
        // Entered without a descriptor: a file found at start is opened by the first find that
        // asks for it.
        insert(file.key, file.size, nullptr);
    }
    // The capacity may be smaller than what the folder holds, so the surplus is removed at once.
    make_room();
}

void RenderCache::insert(std::string const& key, std::uint64_t size, std::shared_ptr<UniqueFd const> fd)
{
    // A key added again replaces its entry, and the old size leaves the total first: 300 bytes
    // replaced by 500 raise it by 200, not 500.
    if (auto it = m_entries.find(key); it != m_entries.end()) {
        m_bytes -= it->second.size;
        m_open -= it->second.fd ? 1 : 0;
        m_uses.erase(it->second.use);
        m_entries.erase(it);
    }
    m_uses.push_front(key);
    m_open += fd ? 1 : 0;
    m_entries.emplace(key, Entry { size, std::move(fd), m_uses.begin() });
    m_bytes += size;
}

void RenderCache::make_room()
{
    while (!m_uses.empty() && (m_bytes > m_capacity || m_open > m_open_files)) {
        // A reference into the list itself, so the node is popped only after the file and the map
        // entry are gone.
        auto const& oldest = m_uses.back();
        auto it = m_entries.find(oldest);
        if (m_bytes > m_capacity) {
            // A reply sending the file holds its own descriptor: the removed file stays readable to it.
            std::error_code ec;
            std::filesystem::remove(file_of(oldest), ec);
            m_bytes -= it->second.size;
            m_open -= it->second.fd ? 1 : 0;
            m_entries.erase(it);
            m_uses.pop_back();
            continue;
        }
        // Over the open files only: close the least recently used ones that are open.
        for (auto use = m_uses.rbegin(); use != m_uses.rend() && m_open > m_open_files; ++use) {
            auto& entry = m_entries.at(*use);
            if (entry.fd) {
                // Drops the cache's share only: a CachedRender already handed out keeps the
                // descriptor open, and the entry and its file stay.
                entry.fd.reset();
                --m_open;
            }
        }
    }
}

std::optional<CachedRender> RenderCache::find(std::string const& key)
{
    if (!m_usable) {
        return std::nullopt;
    }
    std::lock_guard lock(m_mutex);
    auto it = m_entries.find(key);
    if (it == m_entries.end()) {
        return std::nullopt;
    }
    auto& entry = it->second;
    // Splicing relinks the node without copying it, so entry.use stays valid.
    m_uses.splice(m_uses.begin(), m_uses, entry.use);
    if (!entry.fd) {
        entry.fd = open_read(file_of(key));
        if (!entry.fd) {
            // Removed from outside: forget it, render again.
            m_bytes -= entry.size;
            m_uses.erase(entry.use);
            m_entries.erase(it);
            return std::nullopt;
        }
        ++m_open;
        make_room();
    }
    return CachedRender { entry.fd, entry.size };
}

std::optional<CachedRender> RenderCache::add(std::string const& key, std::span<std::uint8_t const> bytes)
{
    if (!m_usable) {
        return std::nullopt;
    }
    auto const file = file_of(key);
    // Writing and opening come before the lock, so lookups in other threads don't wait for the
    // disk.
    if (!write_file_atomically(file, bytes, 0644)) {
        return std::nullopt;
    }
    auto fd = open_read(file);
    if (!fd) {
        return std::nullopt;
    }
    std::lock_guard lock(m_mutex);
    insert(key, bytes.size(), fd);
    make_room();
    // A picture larger than the whole capacity is evicted by make_room straight away, yet the
    // caller can still read it through this descriptor.
    return CachedRender { std::move(fd), bytes.size() };
}

std::uint64_t RenderCache::bytes_held()
{
    std::lock_guard lock(m_mutex);
    return m_bytes;
}

}
