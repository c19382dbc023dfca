// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

// The keyword rule is the app's too: one definition, shared.
#include "protocol/Keyword.h"

namespace lumora::server {
using protocol::is_collection_word;
using protocol::is_storable_keyword;
using protocol::is_symbol_name;
}
