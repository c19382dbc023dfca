// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace lumora {

// Where the category symbols live on the catalog server: "wallpaperPhotos/<identity>Photos/Symbols/"
// (the folder word in lower case here, unlike the catalog and picture folders).
// The keyword's symbol: the keyword percent-encoded as one path segment (UTF-8; letters, digits and
// "-._~" stay), so "New York" asks for "New%20York.jpg" and a keyword can never leave the folder.
std::string category_symbol_address(std::string_view server, std::string_view identity, std::string_view keyword);
// The all-pictures symbol, "All%20Photos.jpg": the all-pictures tile's and every tile's fallback.
std::string all_pictures_symbol_address(std::string_view server, std::string_view identity);

}
