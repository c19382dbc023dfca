#pragma once

#include <string_view>

namespace lumora::server {

enum class StoreError {
    CannotOpen,  // the database file cannot be opened or created
    Schema,      // the tables cannot be made, or the file is not ours
    Busy,        // another writer held the database longer than the busy timeout
    Failed,      // any other database failure
};

inline std::string_view describe(StoreError error)
{
    switch (error) {
    case StoreError::CannotOpen: return "the database cannot be opened";
    case StoreError::Schema: return "the database tables cannot be prepared";
    case StoreError::Busy: return "the database is busy";
    case StoreError::Failed: return "a database statement failed";
    }
    return "unknown store error";
}

}
