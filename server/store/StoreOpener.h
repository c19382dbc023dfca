// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "server/store/CatalogStore.h"

#include <cstddef>
#include <memory>
#include <string>

namespace lumora::server {

// "postgresql://..." or "postgres://..." (a libpq connection URI) selects PostgreSQL; anything
// else is the path of a SQLite file.
bool names_postgres(std::string_view db);

// `db` fit for a log line: the password of a URI is left out.
std::string printable_store_name(std::string const& db);

// Opens the store that `db` names; `connections` sizes a PostgreSQL pool (SQLite keeps one).
// On failure `why` says what went wrong in words a person can act on.
Result<std::unique_ptr<CatalogStore>, StoreError> open_store(std::string const& db, std::size_t connections,
                                                             std::string& why);

}
