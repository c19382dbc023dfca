#pragma once

#include "server/store/CatalogStore.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace lumora::server {

// A catalog as it is served: the body is shared by every response that sends it.
struct Catalog {
    std::shared_ptr<std::string const> body;
    std::string etag;
    std::time_t modified = 0;
};

// Keeps each set's catalog until the set's version moves. A request costs one version lookup;
// the JSON is made again only for the first request after a change, so a burst of likes
// between two catalog downloads costs one rebuild, not one per like.
class CatalogCache {
public:
    explicit CatalogCache(CatalogStore& store) : m_store(store) { }

    Result<Catalog, StoreError> get(PictureSet const& set);

    // The catalog of the set with this table name when it was compared with the store less than
    // a second ago and nothing has been changed through this server since: needs no store.
    std::optional<Catalog> fresh(std::string_view table_name);
    // Compares every cached catalog with the store (made again where the set has changed).
    void refresh();
    // A change went through this server: the next request compares with the store.
    void expire();

private:
    struct Entry {
        PictureSet set;
        SetVersion version;
        Catalog catalog;
        std::chrono::steady_clock::time_point checked;
    };

    CatalogStore& m_store;
    std::mutex m_mutex;  // also keeps two threads from making the same catalog at once
    std::map<std::int64_t, Entry> m_entries;
    // Moves with every expire(): a comparison begun before a change must not vouch for after it.
    std::uint64_t m_generation = 0;
};

}
