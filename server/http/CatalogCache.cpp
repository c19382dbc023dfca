// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "server/http/CatalogCache.h"

#include "server/http/CatalogFile.h"

#include "protocol/CatalogChanges.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>

namespace lumora::server {

namespace {

constexpr auto k_trust = std::chrono::seconds(1);

constexpr std::uint64_t k_fnv_offset = 0xcbf29ce484222325ull;
constexpr std::uint64_t k_fnv_prime = 0x100000001b3ull;

// FNV-1a over one record's piece, made when the piece is written.
std::uint64_t fingerprint(std::string const& text)
{
    std::uint64_t hash = k_fnv_offset;
    for (unsigned char c : text) {
        hash = (hash ^ c) * k_fnv_prime;
    }
    return hash;
}

// The body's fingerprint from its pieces' own, in order: the body is the pieces joined, so the
// same pieces give the same tag, and a like costs one piece's hashing, not the whole catalog's.
std::uint64_t fingerprint_of_pieces(std::vector<std::uint64_t> const& prints)
{
    std::uint64_t hash = k_fnv_offset;
    for (std::uint64_t print : prints) {
        hash = (hash ^ print) * k_fnv_prime;
    }
    return hash;
}

// The gzip file of a text (what Content-Encoding: gzip carries). A middle level: the catalog
// compresses about tenfold either way, and a version is compressed once, when first asked for.
std::string gzip_of(std::string const& text)
{
    z_stream stream {};
    if (deflateInit2(&stream, 5, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("zlib cannot start");
    }
    std::string out(deflateBound(&stream, static_cast<uLong>(text.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    auto const result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (result != Z_STREAM_END) {
        throw std::runtime_error("zlib cannot compress the catalog");
    }
    return out;
}

constexpr std::string_view k_gzip_tag_end = "-gz\"";

// The compressed body's tag: the plain one with "-gz" before its closing quote.
std::string gzip_tag_of(std::string const& plain_tag)
{
    return plain_tag.substr(0, plain_tag.size() - 1) + std::string(k_gzip_tag_end);
}

// One record's object as the catalog holds it: the catalog of that record alone, less its brackets.
std::string piece_of(PictureSet const& set, PictureRecord const& record)
{
    std::string text = write_catalog(set, { record });
    return text.substr(1, text.size() - 2);
}

}

Catalog const& CatalogCache::served(Entry& entry, bool gzipped)
{
    served_plain(entry);
    if (gzipped && !entry.catalog.gzipped) {
        entry.catalog.gzipped = std::make_shared<std::string const>(gzip_of(*entry.catalog.body));
        entry.catalog.gzipped_etag = gzip_tag_of(entry.catalog.etag);
    }
    return entry.catalog;
}

void CatalogCache::served_plain(Entry& entry)
{
    if (!entry.catalog.body) {
        std::size_t length = 2;
        for (auto const& piece : entry.pieces) {
            length += piece.size() + 1;
        }
        std::string body;
        body.reserve(length);
        body += '[';
        for (std::size_t i = 0; i < entry.pieces.size(); ++i) {
            if (i > 0) {
                body += ',';
            }
            body += entry.pieces[i];
        }
        body += ']';
        // The tag is the version and a fingerprint of the very bytes served: the same data gives
        // the same tag whether it was patched here or read afresh, in this process or another.
        entry.fingerprint = fingerprint_of_pieces(entry.piece_prints);
        entry.catalog.body = std::make_shared<std::string const>(std::move(body));
        char tag[64];
        std::snprintf(tag, sizeof tag, "\"c%llx-%016llx\"", static_cast<unsigned long long>(entry.version.counter),
                      static_cast<unsigned long long>(entry.fingerprint));
        entry.catalog.etag = tag;
        entry.catalog.modified = static_cast<std::time_t>(entry.version.changed_at);
        // Noted before the catalog is sent, so that its holders can ask for the changes since. A
        // store that cannot note it now leaves those holders to take the whole catalog again.
        if (!entry.mark.empty()) {
            (void)m_store.keep_mark(entry.set, entry.catalog.etag, entry.mark);
        }
    }
}

Result<std::optional<CatalogCache::Changes>, StoreError> CatalogCache::changes(PictureSet const& set,
                                                                               std::string_view held_tag, bool gzipped)
{
    auto current = get(set);
    if (!current) {
        return current.error();
    }
    // The two encodings' tags name the same catalog: the compressed one is the plain one with "-gz".
    std::string held(held_tag);
    if (held.ends_with(k_gzip_tag_end)) {
        held = held.substr(0, held.size() - k_gzip_tag_end.size()) + "\"";
    }
    // Under the lock the entry stays as it is while the store is asked: what changed since the
    // held catalog is then read after the entry's state was made, so it covers it.
    std::lock_guard lock(m_mutex);
    auto found = m_entries.find(set.key);
    if (found == m_entries.end()) {
        return std::optional<Changes> {};
    }
    Entry& entry = found->second;
    served_plain(entry);
    std::vector<std::int32_t> ids;
    if (held != entry.catalog.etag) {
        auto changed = m_store.changed_since(set, held);
        if (!changed) {
            return changed.error();
        }
        // Past a quarter of the catalog the whole one, compressed once for everyone, costs little more.
        if (!*changed || (*changed)->size() * 4 > entry.records.size()) {
            return std::optional<Changes> {};
        }
        ids = std::move(**changed);
    }
    std::string const tag = gzipped ? gzip_tag_of(entry.catalog.etag) : entry.catalog.etag;
    protocol::CatalogChangesWriter writer(tag, static_cast<std::int64_t>(entry.records.size()));
    for (std::int32_t id : ids) {
        auto at = std::lower_bound(entry.records.begin(), entry.records.end(), id,
                                   [](PictureRecord const& record, std::int32_t wanted) { return record.id < wanted; });
        if (at == entry.records.end() || at->id != id) {
            continue; // added after this catalog was made: the next changes bring it
        }
        writer.add(at->id, at->likes, at->keys[0], at->keys[1], at->keys[2]);
    }
    auto body = writer.take();
    if (gzipped) {
        return std::optional<Changes> { Changes { gzip_of(body), true } };
    }
    return std::optional<Changes> { Changes { std::move(body), false } };
}

void CatalogCache::rebuild(Entry& entry, SetSnapshot snapshot)
{
    entry.version = snapshot.version;
    entry.mark = std::move(snapshot.mark);
    entry.records = std::move(snapshot.pictures);
    entry.pieces.clear();
    entry.pieces.reserve(entry.records.size());
    entry.piece_prints.clear();
    entry.piece_prints.reserve(entry.records.size());
    for (auto const& record : entry.records) {
        entry.pieces.push_back(piece_of(entry.set, record));
        entry.piece_prints.push_back(fingerprint(entry.pieces.back()));
    }
    entry.catalog = {};
}

std::optional<Catalog> CatalogCache::fresh(std::string_view table_name, bool gzipped)
{
    if (m_store.changed_by_other_processes()) {
        return std::nullopt; // another process may have changed it a moment ago
    }
    auto const now = std::chrono::steady_clock::now();
    std::lock_guard lock(m_mutex);
    for (auto& [key, entry] : m_entries) {
        if (entry.set.table_name() == table_name) {
            if (now - entry.checked < k_trust) {
                return served(entry, gzipped);
            }
            return std::nullopt;
        }
    }
    return std::nullopt;
}

void CatalogCache::expire()
{
    std::lock_guard lock(m_mutex);
    ++m_generation;
    for (auto& [key, entry] : m_entries) {
        entry.checked = {};
    }
}

void CatalogCache::refresh()
{
    std::vector<PictureSet> sets;
    {
        std::lock_guard lock(m_mutex);
        for (auto const& [key, entry] : m_entries) {
            sets.push_back(entry.set);
        }
    }
    // A set that cannot be made now keeps its old catalog; the next request tries again.
    for (auto const& set : sets) {
        (void)get(set);
    }
}

void CatalogCache::apply(std::vector<LikeChange> const& changes, LikeBatch const& batch)
{
    std::lock_guard lock(m_mutex);
    if (batch.sets.empty()) {
        // The store named no versions: nothing can be vouched for.
        ++m_generation;
        for (auto& [key, entry] : m_entries) {
            entry.checked = {};
        }
        return;
    }
    for (auto const& moved : batch.sets) {
        auto found = m_entries.find(moved.set_key);
        if (found == m_entries.end()) {
            continue;
        }
        auto& entry = found->second;
        if (entry.version == moved.after) {
            continue; // made from the store after this batch already
        }
        if (entry.version != moved.before) {
            entry.checked = {}; // changed elsewhere too: read it again
            continue;
        }
        for (std::size_t i = 0; i < changes.size() && i < batch.likes.size(); ++i) {
            auto const& change = changes[i];
            auto const& outcome = batch.likes[i];
            if (change.set.key != moved.set_key || !outcome || !*outcome) {
                continue;
            }
            auto at = std::lower_bound(entry.records.begin(), entry.records.end(), change.id,
                                       [](PictureRecord const& record, std::int32_t id) { return record.id < id; });
            if (at == entry.records.end() || at->id != change.id) {
                entry.checked = {};
                continue;
            }
            at->likes = **outcome;
            auto const index = static_cast<std::size_t>(at - entry.records.begin());
            entry.pieces[index] = piece_of(entry.set, *at);
            entry.piece_prints[index] = fingerprint(entry.pieces[index]);
        }
        entry.version = moved.after;
        // The patched catalog holds what the store had at `before` and this batch: the changes
        // since `before` cover it (this batch's pictures among them, sent again).
        if (!moved.before_mark.empty()) {
            entry.mark = moved.before_mark;
        }
        entry.catalog = {};
    }
}

Result<Catalog, StoreError> CatalogCache::get(PictureSet const& set, bool gzipped)
{
    auto checked = std::chrono::steady_clock::now();
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(m_mutex);
        generation = m_generation;
    }
    auto version = m_store.version(set);
    if (!version) {
        return version.error();
    }
    std::lock_guard lock(m_mutex);
    if (generation != m_generation) {
        checked = {};
    }
    if (auto found = m_entries.find(set.key); found != m_entries.end() && found->second.version == *version) {
        found->second.checked = std::max(found->second.checked, checked);
        return served(found->second, gzipped);
    }
    auto snapshot = m_store.snapshot(set);
    if (!snapshot) {
        return snapshot.error();
    }
    auto& entry = m_entries[set.key];
    entry.set = set;
    rebuild(entry, std::move(*snapshot));
    entry.checked = checked;
    return served(entry, gzipped);
}

}
