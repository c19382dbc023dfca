#pragma once

#include "server/store/CatalogStore.h"

#include <cstdint>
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

private:
    struct Entry {
        SetVersion version;
        Catalog catalog;
    };

    CatalogStore& m_store;
    std::mutex m_mutex;  // also keeps two threads from making the same catalog at once
    std::map<std::int64_t, Entry> m_entries;
};

}
