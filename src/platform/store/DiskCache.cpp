// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/store/DiskCache.h"

#include "platform/core/Log.h"
#include "platform/core/UniqueFd.h"
#include "platform/store/Files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <system_error>

namespace lumora::store {

namespace fs = std::filesystem;

namespace {

// First line of each entry file. load_entry() removes files that start otherwise, so a change here
// empties existing caches.
constexpr std::string_view entry_magic = "lumora-cache 1";

// The mark of a folder the cache made (the common cache-folder tag, which backup tools skip).
constexpr std::string_view marker_name = "CACHEDIR.TAG";
constexpr std::string_view marker_signature = "Signature: 8a477f597d28d172789f06886806bc55";
constexpr std::string_view marker_text = "Signature: 8a477f597d28d172789f06886806bc55\n"
                                         "# This folder is Lumora's cache of downloaded pictures and catalogs.\n"
                                         "# Lumora made it; any file in it may be removed.\n";

// An entry file is a few lines; a pin file some thousand addresses.
constexpr std::uint64_t max_entry_bytes = 64 * 1024;
constexpr std::uint64_t max_pins_bytes = std::uint64_t { 16 } << 20;

// A blob that no entry names is removed once it is this old (a process may be about to write
// the entry of one it has just written).
constexpr auto orphan_age = std::chrono::minutes(10);

// The kind of what is at a path, links not followed.
std::optional<fs::file_type> kind_at(fs::path const& path)
{
    std::error_code error;
    fs::file_status status = fs::symlink_status(path, error);
    if (error || status.type() == fs::file_type::not_found)
        return std::nullopt;
    return status.type();
}

bool has_marker(fs::path const& folder)
{
    if (kind_at(folder / marker_name) != fs::file_type::regular)
        return false;
    auto text = read_file(folder / marker_name, max_entry_bytes);
    return text && text->starts_with(marker_signature);
}

// A blob's bytes, when the file has the size its entry names: its size is checked before a byte
// is read, so an entry that lies never makes the cache read more than it expects.
std::optional<std::string> read_blob(fs::path const& file, std::uint64_t size)
{
    UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY));
    struct stat info { };
    if (!fd.valid() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)
        || static_cast<std::uint64_t>(info.st_size) != size)
        return std::nullopt;
    auto bytes = read_open_file(fd.get(), size);
    if (!bytes)
        return std::nullopt;
    return std::move(*bytes);
}

// An empty folder, or one that another process is marking right now.
bool holds_nothing_but_markers_on_the_way(fs::path const& folder)
{
    std::error_code error;
    std::string const temporary = "." + std::string(marker_name) + ".tmp-";
    for (auto it = fs::directory_iterator(folder, error); !error && it != fs::directory_iterator(); it.increment(error))
        if (!it->path().filename().string().starts_with(temporary))
            return false;
    return !error;
}

// Why the cache's folder could not be made: it could not be made (errno), or not marked.
struct FolderError {
    bool marked = false; // the folder was made; its mark could not be written
    int code = 0;        // not made: errno
    FileError mark = FileError::WriteFailed;
};

// "it cannot be made (Permission denied)", "it cannot be marked (write failed (...))"
std::string describe(FolderError const& error)
{
    if (error.marked)
        return "it cannot be marked (" + to_string(error.mark) + ")";
    return std::string("it cannot be made (") + std::strerror(error.code) + ")";
}

// The folder appears whole, with its mark in it: it is made under a temporary name and renamed
// into place, so a process starting at the same time never sees it unmarked. When another
// process was first, its folder is taken.
Result<Ok, FolderError> make_marked_folder(fs::path const& folder)
{
    std::error_code error;
    if (folder.has_parent_path())
        fs::create_directories(folder.parent_path(), error);
    std::string pattern = folder.string() + ".new-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        return FolderError { false, errno, FileError::WriteFailed };
    fs::path const made = pattern;
    if (auto written = write_file_atomic(made / marker_name, marker_text); !written) {
        fs::remove_all(made, error);
        return FolderError { true, 0, written.error() };
    }
    if (::rename(made.c_str(), folder.c_str()) != 0) {
        int const why = errno;
        fs::remove_all(made, error);
        if (why != EEXIST && why != ENOTEMPTY)
            return FolderError { false, why, FileError::WriteFailed };
    }
    return Ok {};
}

// Addresses and tags go one per line into the entry and pin files.
bool fits_on_a_line(std::string_view text)
{
    return std::none_of(text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r' || c == '\0'; });
}

// A final newline adds no extra line, but an empty line in between is kept. An entry with an empty
// tag therefore still has its six lines.
std::vector<std::string> lines_of(std::string const& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The whole text must be the number: "12" gives 12, while "12a", an empty text or a value out of
// range gives nothing.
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

struct OnDisk {
    fs::file_time_type used;
    fs::path file;
    std::string address;
    std::string blob;
};

// Brings what the folder holds down to the cap, whoever stored it (see trim_folder_later()).
// Returns the entries removed, as (address, blob).
std::vector<std::pair<std::string, std::string>> trim_folder(fs::path const& folder, std::uint64_t capacity)
{
    std::vector<std::pair<std::string, std::string>> removed;
    std::error_code error;
    std::map<std::string, std::uint64_t> blobs;
    std::uint64_t total = 0;
    for (auto it = fs::directory_iterator(folder / "blobs", error); !error && it != fs::directory_iterator();
         it.increment(error)) {
        std::error_code size_error;
        std::string const name = it->path().filename().string();
        if (!valid_blob_name(name) || kind_at(it->path()) != fs::file_type::regular)
            continue;
        auto const size = it->file_size(size_error);
        if (!size_error) {
            blobs[name] = size;
            total += size;
        }
    }
    if (total <= capacity)
        return removed;

    std::set<std::string> pins;
    for (auto it = fs::directory_iterator(folder / "pins", error); !error && it != fs::directory_iterator();
         it.increment(error)) {
        if (!valid_group_name(it->path().filename().string()) || kind_at(it->path()) != fs::file_type::regular)
            continue;
        if (auto text = read_file(it->path(), max_pins_bytes))
            for (auto& line : lines_of(*text))
                pins.insert(line);
    }
    std::vector<OnDisk> entries;
    std::map<std::string, int> users;
    for (auto it = fs::directory_iterator(folder / "entries", error); !error && it != fs::directory_iterator();
         it.increment(error)) {
        if (!valid_blob_name(it->path().filename().string()) || kind_at(it->path()) != fs::file_type::regular)
            continue;
        auto text = read_file(it->path(), max_entry_bytes);
        std::vector<std::string> lines = text ? lines_of(*text) : std::vector<std::string> {};
        if (lines.size() != 6 || lines[0] != entry_magic || !valid_blob_name(lines[2])
            || it->path().filename() != DiskCache::hash_name(lines[1]))
            continue;
        std::error_code time_error;
        entries.push_back({ it->last_write_time(time_error), it->path(), lines[1], lines[2] });
        ++users[lines[2]];
    }
    auto remove_blob = [&](std::string const& blob) {
        std::error_code ignored;
        if (fs::remove(folder / "blobs" / blob, ignored))
            total -= blobs[blob];
    };
    // A blob larger than the cap was never stored under it (a damaged or planted file); blobs no entry
    // names go once they are old enough that no process is about to write their entry.
    auto const too_old = fs::file_time_type::clock::now() - orphan_age;
    for (auto const& [blob, size] : blobs) {
        std::error_code time_error;
        bool const orphan = !users.contains(blob) && fs::last_write_time(folder / "blobs" / blob, time_error) < too_old
            && !time_error;
        if (size > capacity || orphan)
            remove_blob(blob);
    }
    std::sort(entries.begin(), entries.end(), [](OnDisk const& a, OnDisk const& b) { return a.used < b.used; });
    for (auto const& entry : entries) {
        if (total <= capacity)
            break;
        if (pins.contains(entry.address))
            continue;
        std::error_code ignored;
        fs::remove(entry.file, ignored);
        if (--users[entry.blob] == 0 && blobs.contains(entry.blob))
            remove_blob(entry.blob);
        removed.emplace_back(entry.address, entry.blob);
    }
    return removed;
}

}

// Names both entry files (from the address) and blobs (from the content), so any change to the
// arithmetic makes existing files unrecognisable. The length goes in at the start, and the result
// is 16 hex digits, the form valid_blob_name() demands.
std::string DiskCache::hash_name(std::string_view bytes)
{
    // Eight bytes a step (a full-size picture is hashed on every hit), then the last few, then a
    // final mix so that every input bit reaches every digit.
    std::uint64_t hash = 14695981039346656037ull ^ bytes.size();
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word = 0;
        // memcpy because the bytes need not be aligned for a 64-bit read.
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
    // Filled from the right, the lowest four bits first, so leading zeros are kept.
    for (int i = 15; i >= 0; --i, hash >>= 4)
        name[static_cast<std::size_t>(i)] = digits[hash & 0xf];
    return name;
}

DiskCache::DiskCache(fs::path folder, std::uint64_t capacity_bytes)
    : m_folder(std::move(folder))
    , m_capacity(capacity_bytes)
{
    m_usable = claim_folder();
    if (!m_usable)
        return;
    load();
    load_pins();
    evict();
}

DiskCache::~DiskCache() { flush(); }

void DiskCache::flush()
{
    // Bytes being hashed are handed to the worker again, to be written, once they are.
    bool const hashing = !m_hashing.empty();
    m_worker.flush();
    if (hashing)
        m_worker.flush();
}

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

// Makes the folder and marks it, or finds the mark of an earlier run; an empty folder is marked.
// Anything else is someone else's, and the cache stays off.
bool DiskCache::claim_folder()
{
    auto refuse = [&](std::string const& why) {
        log_line("Cache: not using " + m_folder.string() + ": " + why + "; nothing is kept on disk in this run");
        return false;
    };
    std::error_code error;
    if (!fs::exists(fs::symlink_status(m_folder, error))) {
        if (auto made = make_marked_folder(m_folder); !made)
            return refuse(describe(made.error()));
    }
    if (!fs::is_directory(m_folder, error))
        return refuse("it is not a folder");
    if (!has_marker(m_folder)) {
        if (!holds_nothing_but_markers_on_the_way(m_folder))
            return refuse("it holds files and has no " + std::string(marker_name) + " of Lumora's cache");
        if (auto written = write_file_atomic(m_folder / marker_name, marker_text); !written)
            return refuse("it cannot be marked (" + to_string(written.error()) + ")");
    }
    for (char const* part : { "entries", "blobs", "pins" }) {
        fs::path const inner = m_folder / part;
        auto kind = kind_at(inner);
        if (!kind && ::mkdir(inner.c_str(), 0700) != 0 && errno != EEXIST)
            return refuse("its " + std::string(part) + " cannot be made (" + std::strerror(errno) + ")");
        if (kind && *kind != fs::file_type::directory)
            return refuse("its " + std::string(part) + " is not a plain folder (a link or a file)");
    }
    return true;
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
        // Only files named as the cache names them, links not followed.
        if (!valid_blob_name(it->path().filename().string()) || kind_at(it->path()) != fs::file_type::regular)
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
    auto text = read_file(file, max_entry_bytes);
    std::vector<std::string> lines = text ? lines_of(*text) : std::vector<std::string> {};
    std::error_code error;
    if (lines.size() != 6 || lines[0] != entry_magic || !valid_blob_name(lines[2])
        || file.filename() != hash_name(lines[1])) {
        fs::remove(file, error);
        return;
    }
    auto size = number_of<std::uint64_t>(lines[3]);
    auto validated = number_of<std::time_t>(lines[5]);
    // An entry claiming more than the cap could never have been stored: it is damage.
    bool const blob_plain = kind_at(blob_file(lines[2])) == fs::file_type::regular;
    auto blob_size = fs::file_size(blob_file(lines[2]), error);
    if (!size || !validated || error || !blob_plain || blob_size != *size || *size > m_capacity) {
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
        if (!valid_group_name(group) || kind_at(it->path()) != fs::file_type::regular)
            continue;
        if (auto text = read_file(it->path(), max_pins_bytes))
            for (auto& line : lines_of(*text))
                if (!line.empty())
                    m_pins[group].insert(line);
    }
}

std::optional<DiskCache::Hit> DiskCache::find(std::string const& address)
{
    m_worker.take_finished();
    if (auto hashing = m_hashing.find(address); hashing != m_hashing.end())
        return Hit { *hashing->second.bytes, hashing->second.etag, hashing->second.validated };
    auto it = m_entries.find(address);
    if (it == m_entries.end())
        return std::nullopt;
    if (auto unwritten = m_unwritten.find(it->second.blob); unwritten != m_unwritten.end()) {
        mark_used(address, it->second);
        return Hit { *unwritten->second, it->second.etag, it->second.validated };
    }
    auto bytes = read_blob(blob_file(it->second.blob), it->second.size);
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
    if (!m_usable || !fits_on_a_line(address) || !fits_on_a_line(etag) || bytes.size() > m_capacity)
        return;
    m_worker.take_finished();
    remove(address);
    if (bytes.size() >= hash_on_worker_from) {
        hash_later(address, std::make_shared<std::string const>(bytes), std::move(etag));
        return;
    }
    keep(address, hash_name(bytes), bytes, nullptr, std::move(etag), std::time(nullptr));
}

// Large bytes (a whole catalog) are hashed by the worker, which names their blob; until then they
// are served from memory under their address.
void DiskCache::hash_later(std::string const& address, std::shared_ptr<std::string const> bytes, std::string etag)
{
    std::uint64_t const ticket = ++m_hash_tickets;
    m_hashing[address] = Hashing { bytes, std::move(etag), std::time(nullptr), ticket };
    m_worker.post([this, address, bytes, ticket]() -> FileWorker::Completion {
        return [this, address, ticket, blob = hash_name(*bytes)] { hashed(address, ticket, blob); };
    });
}

// The worker named the blob of bytes stored under the address: they are kept as any others, unless
// the address was stored again or removed meanwhile.
void DiskCache::hashed(std::string const& address, std::uint64_t ticket, std::string const& blob)
{
    auto it = m_hashing.find(address);
    if (it == m_hashing.end() || it->second.ticket != ticket)
        return;
    Hashing hashing = std::move(it->second);
    m_hashing.erase(it);
    keep(address, blob, *hashing.bytes, hashing.bytes, std::move(hashing.etag), hashing.validated);
}

void DiskCache::keep(std::string const& address, std::string const& blob, std::string_view bytes,
                     std::shared_ptr<std::string const> kept, std::string etag, std::time_t validated)
{
    // Written by the worker; until it says so the bytes are served from memory. A blob already
    // kept, or on its way, is not written again.
    if (!m_blob_users.contains(blob)) {
        if (!kept)
            kept = std::make_shared<std::string const>(bytes);
        m_unwritten[blob] = kept;
        write_later(blob_file(blob), kept, [this, blob](std::string const& why) { blob_not_written(blob, why); });
        m_worker.post([this, blob, kept]() -> FileWorker::Completion {
            return [this, blob, kept] { blob_written(blob, kept); };
        });
    }
    Entry entry { .blob = blob, .size = bytes.size(), .etag = std::move(etag), .validated = validated };
    write_entry(address, entry);
    if (m_blob_users[blob]++ == 0)
        m_total += entry.size;
    m_stored_since_trim += entry.size;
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
    if (auto hashing = m_hashing.find(address); hashing != m_hashing.end())
        hashing->second.validated = std::time(nullptr);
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
    m_hashing.erase(address);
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
    if (!m_usable)
        return;
    // The folder is counted at the start and then after every sixteenth of the cap stored, so the
    // worker's scan stays rare; another process may take the folder that much past the cap between.
    if (!m_trimmed_once || m_stored_since_trim >= std::max<std::uint64_t>(m_capacity / 16, 1)) {
        m_trimmed_once = true;
        m_stored_since_trim = 0;
        trim_folder_later();
    }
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

// Other processes may keep replies in the same folder: after this one's files are written, the
// worker counts every blob on the disk and, past the cap, removes the entries used least recently
// by anyone (their files' times) that no one has pinned; this process then forgets those it knew.
void DiskCache::trim_folder_later()
{
    m_worker.post([folder = m_folder, capacity = m_capacity, this]() -> FileWorker::Completion {
        auto removed = trim_folder(folder, capacity);
        if (removed.empty())
            return nullptr;
        return [this, removed = std::move(removed)] {
            for (auto const& [address, blob] : removed) {
                auto it = m_entries.find(address);
                if (it != m_entries.end() && it->second.blob == blob)
                    drop(address);
            }
        };
    });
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
    if (pins == m_pins[group] || !m_usable)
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
    log_warning("Cache: could not keep " + what + " in " + m_folder.string());
}

}
