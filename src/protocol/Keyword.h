// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

namespace lumora::protocol {

// A keyword may be stored when it is well-formed UTF-8 and holds neither ";" nor a control
// character (C0, DEL or C1, line breaks included): every script reply is split on ";" and read
// line-free, and the catalog writer works on whole UTF-8 characters. An empty keyword is allowed.
// The keyword editor checks with this before it changes anything, the server before it stores.
bool is_storable_keyword(std::string_view keyword);

// A keyword that can also name its symbol file: storable, not empty, no "/", not "." or "..",
// and short enough for a file name.
bool is_symbol_name(std::string_view keyword);

// A collection word forms folder names, file names and table names, so it is kept to ASCII
// letters and digits (1 to 64 of them).
bool is_collection_word(std::string_view word);

}
