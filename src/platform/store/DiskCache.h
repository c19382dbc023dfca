// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/store/FileWorker.h"

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace lumora::store {

// Downloaded replies kept on disk between runs, keyed by their address.
//
// The bytes live content-addressed in "blobs/NAME", NAME being the hash of the bytes, so a file
// that was cut short or damaged no longer matches its name: it is dropped when read, and the caller
// fetches it again. Each address has a small entry file in "entries/" naming its blob, its ETag and
// when the server last confirmed it; the entry file's modification time is when it was last used.
// Every file is written atomically, so a run killed mid-write leaves the old state or the new one.
//
// The folder is the cache's own: it is made by the cache and marked with a "CACHEDIR.TAG" file. A
// folder that exists already is used only when it bears that mark or is empty; one that holds
// other files, or whose "entries", "blobs" or "pins" is not a plain folder (a symbolic link out of
// it, say), is left untouched and the cache is off, so no file of anyone else is ever removed.
//
// The cache holds at most `capacity_bytes` of blobs, counted over everything on the disk, so that
// several processes sharing the folder share the cap too (the worker counts the folder at the start
// and after each sixteenth of the cap stored): storing past that evicts the least recently used
// entries (by their files' times, which every process keeps), never those pinned.
// Pins are named groups of addresses ("favourites", the current wallpapers), kept on disk so that
// later runs and other processes honour them as well. An entry that claims more than the cap is
// dropped at load, and a blob whose size is not the one its entry names is never read.
//
// Used from one thread; it never throws. Its file writes, renames, syncs and removals go to a
// worker of its own (FileWorker), in the order they were asked for, so that thread never waits for
// the disk: it hands the work over and takes the outcomes at its next call. Bytes whose file is not
// written yet are served from memory meanwhile. A cache folder that cannot be written turns storing
// into a no-op (logged once, when the failed write is taken back), and reading into misses.
class DiskCache {
public:
    struct Hit {
        std::string bytes;
        std::string etag;
        std::time_t validated = 0; // when the server last sent or confirmed these bytes
    };

    DiskCache(std::filesystem::path folder, std::uint64_t capacity_bytes);
    // Finishes the file work handed over, so the next run finds it.
    ~DiskCache();
    DiskCache(DiskCache const&) = delete;
    DiskCache& operator=(DiskCache const&) = delete;

    // The cache's own folder inside the app's cache folder, which other files share (and which
    // --cache-dir may name with files of its own in it).
    static std::filesystem::path folder_in(std::filesystem::path const& cache_folder)
    {
        return cache_folder / "replies";
    }

    // The bytes for that address, or nothing. Marks the entry as just used.
    std::optional<Hit> find(std::string const& address);
    bool contains(std::string const& address) const
    {
        return m_entries.contains(address) || m_hashing.contains(address);
    }
    // Keeps the bytes for the address (replacing what it had), then evicts down to the cap. Bytes of
    // `hash_on_worker_from` or more are hashed by the worker first: they are found at once, but
    // count in the size and the entries (and are evicted, or evict others) from a later call on.
    void store(std::string const& address, std::string_view bytes, std::string etag = {});
    // The server confirmed the kept bytes (304 Not Modified): they count as fresh from now.
    void confirm(std::string const& address);
    void remove(std::string const& address);

    // Replaces the addresses of one pin group; they are never evicted while pinned.
    void set_pinned(std::string const& group, std::vector<std::string> const& addresses);
    bool pinned(std::string const& address) const;

    std::uint64_t size_bytes() const { return m_total; }
    std::uint64_t capacity_bytes() const { return m_capacity; }
    std::size_t entry_count() const { return m_entries.size(); }
    std::filesystem::path const& folder() const { return m_folder; }
    // False when the folder was not the cache's to use (see above): nothing is kept or read.
    bool usable() const { return m_usable; }
    // Waits until the files handed to the worker are written, and takes the outcomes.
    void flush();

    // The hash that names a blob (64 bits of an FNV-1a-like hash over 8-byte words), as 16 hex
    // digits. It finds damage, not forgeries: the bytes come from our own server.
    static std::string hash_name(std::string_view bytes);
    // From this size on, hashing the bytes would be felt in a frame.
    static constexpr std::size_t hash_on_worker_from = std::size_t { 1 } << 20;

private:
    struct Entry {
        std::string blob;
        std::uint64_t size = 0;
        std::string etag;
        std::time_t validated = 0;
        std::uint64_t last_used = 0; // a counter: larger is more recent
    };

    bool claim_folder();
    void load();
    void load_entry(std::filesystem::path const& file);
    void load_pins();

    struct Hashing {
        std::shared_ptr<std::string const> bytes;
        std::string etag;
        std::time_t validated = 0;
        std::uint64_t ticket = 0; // which store of the address this is
    };

    void hash_later(std::string const& address, std::shared_ptr<std::string const> bytes, std::string etag);
    void hashed(std::string const& address, std::uint64_t ticket, std::string const& blob);
    void keep(std::string const& address, std::string const& blob, std::string_view bytes,
              std::shared_ptr<std::string const> kept, std::string etag, std::time_t validated);
    bool write_entry(std::string const& address, Entry const& entry);
    void drop(std::string const& address);
    void evict();
    void trim_folder_later();
    void mark_used(std::string const& address, Entry& entry);
    std::filesystem::path entry_file(std::string const& address) const;
    std::filesystem::path blob_file(std::string const& blob) const;
    void note_write_failure(std::string const& what);
    // Hands the writing of a file to the worker; on failure the completion runs `failed`.
    void write_later(std::filesystem::path file, std::shared_ptr<std::string const> content,
                     std::function<void(std::string const& why)> failed);
    void remove_later(std::filesystem::path file);
    void blob_written(std::string const& blob, std::shared_ptr<std::string const> const& bytes);
    void blob_not_written(std::string const& blob, std::string const& why);

    std::filesystem::path m_folder;
    std::uint64_t m_capacity = 0;
    std::uint64_t m_total = 0;
    std::uint64_t m_use_counter = 0;
    std::uint64_t m_stored_since_trim = 0; // bytes stored since the worker last counted the folder
    bool m_trimmed_once = false;
    std::unordered_map<std::string, Entry> m_entries;
    std::unordered_map<std::string, int> m_blob_users; // blob name -> entries that name it
    std::map<std::string, std::set<std::string>> m_pins;
    // Blobs handed to the worker and not yet known to be on disk, served from here meanwhile.
    std::unordered_map<std::string, std::shared_ptr<std::string const>> m_unwritten;
    // Stores whose bytes the worker is hashing, by address.
    std::unordered_map<std::string, Hashing> m_hashing;
    std::uint64_t m_hash_tickets = 0;
    bool m_write_failure_logged = false;
    bool m_usable = false;
    // Last, so it is destroyed first: the work still queued finishes before the rest goes.
    FileWorker m_worker;
};

}
