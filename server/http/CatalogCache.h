// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "server/store/CatalogStore.h"

#include <chrono>
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::server {

// A catalog as it is served: the body is one immutable text shared by every response that
// sends it, however many readers there are and however slowly they read.
struct Catalog {
    std::shared_ptr<std::string const> body;
    std::string etag;
    std::time_t modified = 0;
    // The body compressed with gzip, made once per version when first asked for; its own tag.
    std::shared_ptr<std::string const> gzipped;
    std::string gzipped_etag;
};

// Keeps each set's catalog until the set's version moves. The catalog is kept as one written
// piece per picture: a like that went through this server re-writes that one piece, and the
// next request joins the pieces (no store read, no writing of the other records). A change made
// elsewhere (another program) moves the version by more than this server knows of, and the set
// is read and written again in full.
class CatalogCache {
public:
    explicit CatalogCache(CatalogStore& store) : m_store(store) { }

    // Compares with the store first. With `gzipped`, the catalog's compressed body too.
    Result<Catalog, StoreError> get(PictureSet const& set, bool gzipped = false);

    // The answer to a client that holds the catalog tagged `held_tag` (either encoding's tag):
    // the changes reply that brings it to the current catalog (compressed with `gzipped`, and
    // naming that encoding's tag), or none when the whole catalog is to be sent instead.
    struct Changes {
        std::string body;
        bool gzipped = false;
    };
    Result<std::optional<Changes>, StoreError> changes(PictureSet const& set, std::string_view held_tag, bool gzipped);

    // The catalog of the set with this table name when it was compared with the store less than
    // a second ago and nothing has been changed since but through apply(): needs no store. Never
    // where other processes change the store too: there each answer is compared first.
    std::optional<Catalog> fresh(std::string_view table_name, bool gzipped = false);
    // Compares every cached catalog with the store (made again where the set has changed).
    void refresh();
    // A change went through this server that apply() was not told of: compare before serving.
    void expire();
    // Like changes that were committed together (see GroupedLikes).
    void apply(std::vector<LikeChange> const& changes, LikeBatch const& batch);

private:
    struct Entry {
        PictureSet set;
        SetVersion version;
        std::vector<PictureRecord> records;      // ascending identifier
        std::vector<std::string> pieces;         // the written object of each record
        std::vector<std::uint64_t> piece_prints; // each piece's fingerprint
        std::uint64_t fingerprint = 0;           // of the body as last joined, from the pieces' prints
        std::string mark;                        // in the store's change record (CatalogStore::keep_mark)
        Catalog catalog;                         // body empty: to be joined from the pieces
        std::chrono::steady_clock::time_point checked;
    };

    Catalog const& served(Entry& entry, bool gzipped);
    void served_plain(Entry& entry);
    void rebuild(Entry& entry, SetSnapshot snapshot);

    CatalogStore& m_store;
    std::mutex m_mutex; // also keeps two threads from making the same catalog at once
    std::map<std::int64_t, Entry> m_entries;
    // Moves with every expire(): a comparison begun before a change must not vouch for after it.
    std::uint64_t m_generation = 0;
};

}
