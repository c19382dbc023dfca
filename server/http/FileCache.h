// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "server/http/StaticFiles.h"

#include <chrono>
#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace lumora::server {

// A static file kept open, shared by every reply that sends it (sendfile reads it at its own
// offset, so one descriptor serves any number of replies at once).
struct CachedFile {
    std::shared_ptr<UniqueFd const> fd;
    std::uint64_t size = 0;
    std::time_t modified = 0;
    std::string etag;
};

// Keeps static files open with what their headers need, so that a picture served again costs
// no opening and no stat: a reply is its header and one sendfile. An entry is compared with the
// disk again when it is a second old (a changed, replaced or removed file shows within that
// second). Bounded in open files, the least recently used going first. The entries' age is
// measured on `clock` (tests step one of their own).
class FileCache {
public:
    using TimeSource = std::chrono::steady_clock::time_point (*)();

    explicit FileCache(
        StaticFiles const& files, std::size_t most_files = 512,
        TimeSource clock = [] { return std::chrono::steady_clock::now(); })
        : m_files(files)
        , m_most_files(most_files)
        , m_clock(clock)
    {
    }

    Result<CachedFile, FileError> open(std::string const& relative);

private:
    struct Entry {
        CachedFile file;
        std::chrono::steady_clock::time_point checked;
        std::list<std::string>::iterator use;
    };

    std::optional<CachedFile> recent(std::string const& relative);
    void keep(std::string const& relative, CachedFile const& file);
    void forget(std::string const& relative);

    StaticFiles const& m_files;
    std::size_t m_most_files;
    TimeSource m_clock;
    std::mutex m_mutex;
    std::unordered_map<std::string, Entry> m_entries;
    std::list<std::string> m_uses; // most recent first
};

}
