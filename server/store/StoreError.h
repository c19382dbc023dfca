// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace lumora::server {

// Why the store failed: the kind the callers act on, and the database's own words for the log
// ("database is locked", "disk I/O error"). Compares and switches as its kind.
struct StoreError {
    enum class Kind {
        CannotOpen, // the database file cannot be opened or created
        Schema,     // the tables cannot be made, or the file is not ours
        Busy,       // another writer held the database longer than the busy timeout
        Failed,     // any other database failure
    };
    static constexpr Kind CannotOpen = Kind::CannotOpen;
    static constexpr Kind Schema = Kind::Schema;
    static constexpr Kind Busy = Kind::Busy;
    static constexpr Kind Failed = Kind::Failed;

    StoreError(Kind error_kind, std::string error_detail = {}) : kind(error_kind), detail(std::move(error_detail)) { }
    operator Kind() const { return kind; }

    Kind kind = Failed;
    std::string detail;
};

inline std::string describe(StoreError const& error)
{
    std::string_view text = "unknown store error";
    switch (error.kind) {
    case StoreError::CannotOpen: text = "the database cannot be opened"; break;
    case StoreError::Schema: text = "the database tables cannot be prepared"; break;
    case StoreError::Busy: text = "the database is busy"; break;
    case StoreError::Failed: text = "a database statement failed"; break;
    }
    return error.detail.empty() ? std::string(text) : std::string(text) + " (" + error.detail + ")";
}

}
