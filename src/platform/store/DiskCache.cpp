#include "platform/store/DiskCache.h"

#include "platform/core/Log.h"
#include "platform/store/Files.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <sstream>
#include <system_error>

namespace lumora::store {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view entry_magic = "lumora-cache 1";

// Addresses and tags go one per line into the entry and pin files.
bool fits_on_a_line(std::string_view text)
{
    return std::none_of(text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r' || c == '\0'; });
}

std::vector<std::string> lines_of(std::string const& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

template<typename Number>
std::optional<Number> number_of(std::string const& text)
{
    Number value {};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc {} || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// A blob name is 16 lower-case hex digits: nothing in an entry file may lead out of the folder.
bool valid_blob_name(std::string const& name)
{
    return name.size() == 16 && std::all_of(name.begin(), name.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// The group name becomes a file name.
bool valid_group_name(std::string const& name)
{
    return !name.empty() && name.size() < 64 && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    });
}

}

std::string DiskCache::hash_name(std::string_view bytes)
{
    // Eight bytes a step (a full-size picture is hashed on every hit), then the last few, then a
    // final mix so that every input bit reaches every digit.
    std::uint64_t hash = 14695981039346656037ull ^ bytes.size();
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes.data() + i, 8);
        hash = (hash ^ word) * 1099511628211ull;
        hash ^= hash >> 29;
    }
    for (; i < bytes.size(); ++i)
        hash = (hash ^ static_cast<unsigned char>(bytes[i])) * 1099511628211ull;
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdull;
    hash ^= hash >> 33;
    static constexpr char digits[] = "0123456789abcdef";
    std::string name(16, '0');
    for (int i = 15; i >= 0; --i, hash >>= 4)
        name[static_cast<std::size_t>(i)] = digits[hash & 0xf];
    return name;
}

DiskCache::DiskCache(fs::path folder, std::uint64_t capacity_bytes)
    : m_folder(std::move(folder))
    , m_capacity(capacity_bytes)
{
    load();
    load_pins();
    evict();
}

DiskCache::~DiskCache() { flush(); }

void DiskCache::flush() { m_worker.flush(); }

void DiskCache::write_later(fs::path file, std::shared_ptr<std::string const> content,
                            std::function<void(std::string const& why)> failed)
{
    m_worker.post([file = std::move(file), content = std::move(content),
                   failed = std::move(failed)]() mutable -> FileWorker::Completion {
        auto written = write_file_atomic(file, std::string_view(*content));
        if (written)
            return nullptr;
        return [failed = std::move(failed), why = to_string(written.error())] { failed(why); };
    });
}

void DiskCache::remove_later(fs::path file)
{
    m_worker.post([file = std::move(file)]() -> FileWorker::Completion {
        std::error_code error;
        fs::remove(file, error);
        return nullptr;
    });
}

fs::path DiskCache::entry_file(std::string const& address) const { return m_folder / "entries" / hash_name(address); }
fs::path DiskCache::blob_file(std::string const& blob) const { return m_folder / "blobs" / blob; }

void DiskCache::load()
{
    std::error_code error;
    for (auto const& folder : { m_folder / "entries", m_folder / "blobs", m_folder / "pins" })
        remove_stale_temporaries(folder);
    std::vector<std::pair<fs::file_time_type, std::string>> by_use;
    for (auto it = fs::directory_iterator(m_folder / "entries", error); !error && it != fs::directory_iterator();
         it.increment(error)) {
        if (!it->is_regular_file(error) || it->path().filename().string().starts_with("."))
            continue;
        load_entry(it->path());
    }
    // Entries are ranked by when their file was last touched, oldest first.
    for (auto const& [address, entry] : m_entries)
        by_use.emplace_back(fs::last_write_time(entry_file(address), error), address);
    std::sort(by_use.begin(), by_use.end());
    for (auto const& [time, address] : by_use)
        m_entries.at(address).last_used = ++m_use_counter;
}

// An entry file that cannot be read, or names a blob that is missing, is removed.
void DiskCache::load_entry(fs::path const& file)
{
    auto text = read_file(file);
    std::vector<std::string> lines = text ? lines_of(*text) : std::vector<std::string> {};
    std::error_code error;
    if (lines.size() != 6 || lines[0] != entry_magic || !valid_blob_name(lines[2])
        || file.filename() != hash_name(lines[1])) {
        fs::remove(file, error);
        return;
    }
    auto size = number_of<std::uint64_t>(lines[3]);
    auto validated = number_of<std::time_t>(lines[5]);
    auto blob_size = fs::file_size(blob_file(lines[2]), error);
    if (!size || !validated || error || blob_size != *size) {
        fs::remove(file, error);
        return;
    }
    Entry entry { .blob = lines[2], .size = *size, .etag = lines[4], .validated = *validated };
    auto [it, added] = m_entries.emplace(lines[1], std::move(entry));
    if (!added)
        return;
    if (m_blob_users[it->second.blob]++ == 0)
        m_total += it->second.size;
}

void DiskCache::load_pins()
{
    std::error_code error;
    for (auto it = fs::directory_iterator(m_folder / "pins", error); !error && it != fs::directory_iterator();
         it.increment(error)) {
        std::string group = it->path().filename().string();
        if (!valid_group_name(group))
            continue;
        if (auto text = read_file(it->path()))
            for (auto& line : lines_of(*text))
                if (!line.empty())
                    m_pins[group].insert(line);
    }
}

std::optional<DiskCache::Hit> DiskCache::find(std::string const& address)
{
    m_worker.take_finished();
    auto it = m_entries.find(address);
    if (it == m_entries.end())
        return std::nullopt;
    if (auto unwritten = m_unwritten.find(it->second.blob); unwritten != m_unwritten.end()) {
        mark_used(address, it->second);
        return Hit { *unwritten->second, it->second.etag, it->second.validated };
    }
    auto bytes = read_file(blob_file(it->second.blob));
    // A blob whose bytes no longer hash to its name was damaged on disk: forget it.
    if (!bytes || bytes->size() != it->second.size || hash_name(*bytes) != it->second.blob) {
        log_line("Cache: dropped a damaged copy of " + address);
        std::error_code error;
        std::string blob = it->second.blob;
        drop(address);
        if (!m_blob_users.contains(blob))
            remove_later(blob_file(blob));
        return std::nullopt;
    }
    mark_used(address, it->second);
    return Hit { std::move(*bytes), it->second.etag, it->second.validated };
}

void DiskCache::mark_used(std::string const& address, Entry& entry)
{
    entry.last_used = ++m_use_counter;
    m_worker.post([file = entry_file(address), now = fs::file_time_type::clock::now()]() -> FileWorker::Completion {
        std::error_code error;
        fs::last_write_time(file, now, error);
        return nullptr;
    });
}

void DiskCache::store(std::string const& address, std::string_view bytes, std::string etag)
{
    if (!fits_on_a_line(address) || !fits_on_a_line(etag) || bytes.size() > m_capacity)
        return;
    m_worker.take_finished();
    std::string blob = hash_name(bytes);
    if (m_entries.contains(address))
        remove(address);
    // Written by the worker; until it says so the bytes are served from memory. A blob already
    // kept, or on its way, is not written again.
    if (!m_blob_users.contains(blob)) {
        auto kept = std::make_shared<std::string const>(bytes);
        m_unwritten[blob] = kept;
        write_later(blob_file(blob), kept, [this, blob](std::string const& why) { blob_not_written(blob, why); });
        m_worker.post([this, blob, kept]() -> FileWorker::Completion {
            return [this, blob, kept] { blob_written(blob, kept); };
        });
    }
    Entry entry { .blob = blob, .size = bytes.size(), .etag = std::move(etag), .validated = std::time(nullptr) };
    write_entry(address, entry);
    if (m_blob_users[blob]++ == 0)
        m_total += entry.size;
    entry.last_used = ++m_use_counter;
    m_entries.emplace(address, std::move(entry));
    evict();
}

// The worker got as far as this blob: whether or not it was written, its bytes leave memory (a
// blob that failed was dropped by then, with its entries).
void DiskCache::blob_written(std::string const& blob, std::shared_ptr<std::string const> const& bytes)
{
    auto it = m_unwritten.find(blob);
    if (it != m_unwritten.end() && it->second == bytes)
        m_unwritten.erase(it);
}

void DiskCache::blob_not_written(std::string const& blob, std::string const& why)
{
    note_write_failure("a picture: " + why);
    std::vector<std::string> naming;
    for (auto const& [address, entry] : m_entries)
        if (entry.blob == blob)
            naming.push_back(address);
    for (auto const& address : naming)
        drop(address);
    m_unwritten.erase(blob);
}

void DiskCache::confirm(std::string const& address)
{
    m_worker.take_finished();
    auto it = m_entries.find(address);
    if (it == m_entries.end())
        return;
    it->second.validated = std::time(nullptr);
    write_entry(address, it->second);
    mark_used(address, it->second);
}

bool DiskCache::write_entry(std::string const& address, Entry const& entry)
{
    std::string text = std::string(entry_magic) + "\n" + address + "\n" + entry.blob + "\n" + std::to_string(entry.size)
        + "\n" + entry.etag + "\n" + std::to_string(entry.validated) + "\n";
    // An entry that could not be written is forgotten, unless a later store replaced it already.
    write_later(entry_file(address), std::make_shared<std::string const>(std::move(text)),
                [this, address, blob = entry.blob](std::string const& why) {
                    note_write_failure("an entry: " + why);
                    auto it = m_entries.find(address);
                    if (it != m_entries.end() && it->second.blob == blob)
                        drop(address);
                });
    return true;
}

void DiskCache::remove(std::string const& address)
{
    auto it = m_entries.find(address);
    if (it == m_entries.end())
        return;
    std::string blob = it->second.blob;
    drop(address);
    if (!m_blob_users.contains(blob))
        remove_later(blob_file(blob));
}

// Forgets the entry and removes its file; the blob goes when no other entry names it.
void DiskCache::drop(std::string const& address)
{
    auto it = m_entries.find(address);
    remove_later(entry_file(address));
    auto users = m_blob_users.find(it->second.blob);
    if (users != m_blob_users.end() && --users->second == 0) {
        m_total -= it->second.size;
        remove_later(blob_file(it->second.blob));
        m_unwritten.erase(it->second.blob);
        m_blob_users.erase(users);
    }
    m_entries.erase(it);
}

void DiskCache::evict()
{
    if (m_total <= m_capacity)
        return;
    std::vector<std::pair<std::uint64_t, std::string>> candidates;
    for (auto const& [address, entry] : m_entries)
        if (!pinned(address))
            candidates.emplace_back(entry.last_used, address);
    std::sort(candidates.begin(), candidates.end());
    for (auto const& [used, address] : candidates) {
        if (m_total <= m_capacity)
            break;
        drop(address);
    }
}

void DiskCache::set_pinned(std::string const& group, std::vector<std::string> const& addresses)
{
    if (!valid_group_name(group))
        return;
    std::set<std::string> pins;
    std::string text;
    for (auto const& address : addresses)
        if (fits_on_a_line(address) && pins.insert(address).second)
            text += address + "\n";
    m_worker.take_finished();
    if (pins == m_pins[group])
        return;
    m_pins[group] = std::move(pins);
    write_later(m_folder / "pins" / group, std::make_shared<std::string const>(std::move(text)),
                [this](std::string const& why) { note_write_failure("the pins: " + why); });
    evict();
}

bool DiskCache::pinned(std::string const& address) const
{
    return std::any_of(m_pins.begin(), m_pins.end(), [&](auto const& group) { return group.second.contains(address); });
}

void DiskCache::note_write_failure(std::string const& what)
{
    if (m_write_failure_logged)
        return;
    m_write_failure_logged = true;
    log_line("Cache: could not keep " + what + " in " + m_folder.string());
}

}
