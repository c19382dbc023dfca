// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "server/http/UniqueFd.h"

#include <cstdint>
#include <filesystem>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>

namespace lumora::server {

// A rendered picture in the cache: kept open, so an answer is its header and one sendfile.
struct CachedRender {
    std::shared_ptr<UniqueFd const> fd;
    std::uint64_t size = 0;
};

// The rendered pictures on disk, one file per key, at most `capacity` bytes, the least recently
// used going first. A key names its content for good (it holds the original's identity and the
// size), so an entry is never stale: it is only ever added whole or removed. The folder is read
// back at start, so the cache survives a restart (the oldest files by modification time going
// first). Recently used entries keep their file open. Safe on any thread.
class RenderCache {
public:
    // `folder` is made when missing; when it cannot be, nothing is cached and every call misses.
    RenderCache(std::filesystem::path folder, std::uint64_t capacity, std::size_t open_files = 256);

    bool usable() const { return m_usable; }

    std::optional<CachedRender> find(std::string const& key);
    // Writes the bytes under the key (atomically) and makes room; none when it cannot be written.
    std::optional<CachedRender> add(std::string const& key, std::span<std::uint8_t const> bytes);

    std::uint64_t bytes_held();

private:
    struct Entry {
        std::uint64_t size = 0;
        std::shared_ptr<UniqueFd const> fd; // null until opened again
        std::list<std::string>::iterator use;
    };

    std::filesystem::path file_of(std::string const& key) const { return m_folder / (key + ".jpg"); }
    void read_folder();
    void make_room(); // with the lock held
    void insert(std::string const& key, std::uint64_t size, std::shared_ptr<UniqueFd const> fd);

    std::filesystem::path m_folder;
    std::uint64_t m_capacity = 0;
    std::size_t m_open_files = 0;
    bool m_usable = false;

    std::mutex m_mutex;
    std::unordered_map<std::string, Entry> m_entries;
    std::list<std::string> m_uses; // most recent first
    std::uint64_t m_bytes = 0;
    std::size_t m_open = 0;
};

}
