// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "protocol/Tables.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace lumora::server {

// The two sets of a collection: the portrait pictures ("full") and the landscape ones ("wide").
using SetKind = protocol::Layout;
using protocol::table_suffix;

// A set as the store knows it. `key` is the store's own handle; clients name a set by its
// table name: the collection word followed by "full" or "wide" (Lumorafull).
struct PictureSet {
    std::int64_t key = 0;
    std::string collection;
    SetKind kind = SetKind::Phone;

    std::string table_name() const { return protocol::table_name(collection, kind); }
    bool operator==(PictureSet const&) const = default;
};

// A set's change counter and the time of its last change (seconds since the epoch): the
// catalog is made again only when the counter moves.
struct SetVersion {
    std::int64_t counter = 0;
    std::int64_t changed_at = 0;

    bool operator==(SetVersion const&) const = default;
};

}
