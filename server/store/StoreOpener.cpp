// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "server/store/StoreOpener.h"

#include "server/store/PostgresStore.h"
#include "server/store/SqliteStore.h"

#include <filesystem>

namespace lumora::server {

bool names_postgres(std::string_view db) { return db.starts_with("postgresql://") || db.starts_with("postgres://"); }

std::string printable_store_name(std::string const& db)
{
    if (!names_postgres(db)) {
        return db;
    }
    auto const start = db.find("://") + 3;
    auto const authority_end = db.find_first_of("/?", start);
    auto const at = db.rfind('@', authority_end == std::string::npos ? db.size() : authority_end);
    if (at == std::string::npos || at < start) {
        return db;
    }
    auto const colon = db.find(':', start);
    if (colon == std::string::npos || colon > at) {
        return db;
    }
    return db.substr(0, colon + 1) + "***" + db.substr(at);
}

Result<std::unique_ptr<CatalogStore>, StoreError> open_store(std::string const& db, std::size_t connections,
                                                             std::string& why)
{
    if (names_postgres(db)) {
        auto store = PostgresStore::open(db, connections, &why);
        if (!store) {
            return store.error();
        }
        return std::unique_ptr<CatalogStore>(std::move(*store));
    }
    // The file is made when missing, and so is its folder: "--db data/lumora.sqlite" on a fresh
    // machine should not fail for want of "data/".
    std::filesystem::path const file(db);
    if (file.has_parent_path()) {
        std::error_code ignored; // a folder that cannot be made shows as the open's own failure
        std::filesystem::create_directories(file.parent_path(), ignored);
    }
    auto store = SqliteStore::open(db);
    if (!store) {
        why = std::string(describe(store.error()));
        return store.error();
    }
    return std::unique_ptr<CatalogStore>(std::move(*store));
}

}
