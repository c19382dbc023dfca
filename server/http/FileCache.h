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
#include <variant>

namespace lumora::server {

// A small file's bytes kept in memory, shared by every reply that sends them.
struct CachedFile {
    std::shared_ptr<std::string const> content;
    std::time_t modified = 0;
    std::string etag;
};

// Keeps the bytes of small static files, so that a picture served again costs no opening,
// no stat and no reading: a reply is one write of header and body. An entry is compared with
// the disk again when it is a second old (a changed or removed file shows within that second).
// Bounded in size and in bytes, the least recently used entry going first; larger files are
// handed back open, to be sent straight from the disk.
class FileCache {
public:
    explicit FileCache(StaticFiles const& files, std::size_t largest_file = 256 * 1024,
                       std::size_t most_bytes = 64 * 1024 * 1024, std::size_t most_files = 8192)
        : m_files(files), m_largest_file(largest_file), m_most_bytes(most_bytes), m_most_files(most_files)
    {
    }

    Result<std::variant<CachedFile, OpenFile>, FileError> open(std::string const& relative);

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
    std::size_t m_largest_file;
    std::size_t m_most_bytes;
    std::size_t m_most_files;
    std::mutex m_mutex;
    std::unordered_map<std::string, Entry> m_entries;
    std::list<std::string> m_uses;  // most recent first
    std::size_t m_bytes = 0;
};

}
