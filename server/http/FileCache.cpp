#include "server/http/FileCache.h"

#include <unistd.h>

#include <cerrno>

namespace lumora::server {

namespace {

constexpr auto k_trust = std::chrono::seconds(1);

// The whole file, or none when it cannot be read to the size its stat gave.
std::optional<std::string> read_all(OpenFile const& file)
{
    std::string bytes(file.size, '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        auto const n = ::pread(file.fd.get(), bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return std::nullopt;
        }
        done += static_cast<std::size_t>(n);
    }
    return bytes;
}

}

std::optional<CachedFile> FileCache::recent(std::string const& relative)
{
    std::lock_guard lock(m_mutex);
    auto found = m_entries.find(relative);
    if (found == m_entries.end() || std::chrono::steady_clock::now() - found->second.checked >= k_trust) {
        return std::nullopt;
    }
    m_uses.splice(m_uses.begin(), m_uses, found->second.use);
    return found->second.file;
}

void FileCache::forget(std::string const& relative)
{
    std::lock_guard lock(m_mutex);
    auto found = m_entries.find(relative);
    if (found != m_entries.end()) {
        m_bytes -= found->second.file.content->size();
        m_uses.erase(found->second.use);
        m_entries.erase(found);
    }
}

void FileCache::keep(std::string const& relative, CachedFile const& file)
{
    std::lock_guard lock(m_mutex);
    auto const now = std::chrono::steady_clock::now();
    auto found = m_entries.find(relative);
    if (found != m_entries.end()) {
        m_bytes -= found->second.file.content->size();
        found->second.file = file;
        found->second.checked = now;
        m_uses.splice(m_uses.begin(), m_uses, found->second.use);
    } else {
        m_uses.push_front(relative);
        m_entries.emplace(relative, Entry { file, now, m_uses.begin() });
    }
    m_bytes += file.content->size();
    while (!m_uses.empty() && (m_bytes > m_most_bytes || m_entries.size() > m_most_files)) {
        auto oldest = m_entries.find(m_uses.back());
        m_bytes -= oldest->second.file.content->size();
        m_entries.erase(oldest);
        m_uses.pop_back();
    }
}

Result<std::variant<CachedFile, OpenFile>, FileError> FileCache::open(std::string const& relative)
{
    if (auto known = recent(relative)) {
        return std::variant<CachedFile, OpenFile> { std::move(*known) };
    }
    auto file = m_files.open_file(relative);
    if (!file) {
        forget(relative);
        return file.error();
    }
    if (file->size > m_largest_file) {
        forget(relative);
        return std::variant<CachedFile, OpenFile> { std::move(*file) };
    }
    {
        // Unchanged on disk: the bytes in memory are still right, and only the check is new.
        std::lock_guard lock(m_mutex);
        auto found = m_entries.find(relative);
        if (found != m_entries.end() && found->second.file.etag == file->etag) {
            found->second.checked = std::chrono::steady_clock::now();
            return std::variant<CachedFile, OpenFile> { found->second.file };
        }
    }
    auto bytes = read_all(*file);
    if (!bytes) {
        forget(relative);
        return FileError::Unavailable;
    }
    CachedFile cached { std::make_shared<std::string const>(std::move(*bytes)), file->modified, file->etag };
    keep(relative, cached);
    return std::variant<CachedFile, OpenFile> { std::move(cached) };
}

}
