// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "server/http/ServedFiles.h"

#include "protocol/PicturePaths.h"

#include <string_view>

namespace lumora::server {

namespace {

// Judges a path by its segments alone, without looking at the disk: none may be empty or begin
// with a dot, and a picture needs a name before its ending.
bool is_file_name(std::string_view name, std::string_view ending)
{
    return name.size() > ending.size() && name.front() != '.' && name.ends_with(ending);
}

}

bool is_served_file(std::vector<std::string> const& segments)
{
    for (auto const& segment : segments) {
        if (segment.empty() || segment.front() == '.') {
            return false;
        }
    }
    using Kind = protocol::PicturePaths::Named::Kind;
    auto const named = protocol::PicturePaths::read(segments);
    // Catalogs are made from the store, so a file lying at such a path is not handed out.
    if (!named || named->kind == Kind::Catalog) {
        return false;
    }
    return named->kind == Kind::OtherApps || is_file_name(named->file, ".jpg");
}

}
