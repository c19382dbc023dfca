// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "protocol/Layout.h"

#include <string>
#include <string_view>

namespace lumora::protocol {

// The table name that every script request carries: the identity word exactly as stored (its
// capitals kept), then "full" or "wide" ("Lumorafull").
inline std::string table_name(std::string_view identity_word, Layout layout)
{
    return std::string(identity_word) + std::string(table_suffix(layout));
}

}
