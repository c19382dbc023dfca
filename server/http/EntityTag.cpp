// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "server/http/EntityTag.h"
#include "platform/core/Trim.h"

namespace lumora::server {

namespace {

// Tells whether a client's cached copy is still current: the header is cut at commas, each part is
// trimmed, and a leading W/ is dropped from both sides before comparing.
std::string_view strip_weak(std::string_view tag)
{
    if (tag.size() >= 2 && (tag[0] == 'W' || tag[0] == 'w') && tag[1] == '/') {
        tag.remove_prefix(2);
    }
    return tag;
}

}

bool if_none_match_hits(std::string_view header, std::string_view current_tag)
{
    std::string_view const current = strip_weak(current_tag);
    std::size_t start = 0;
    // After the last part start is size + 1, which ends the loop.
    while (start <= header.size()) {
        std::size_t end = header.find(',', start);
        if (end == std::string_view::npos) {
            end = header.size();
        }
        std::string_view const tag = trim(header.substr(start, end - start), is_ascii_blank);
        start = end + 1;
        // Empty parts, as in "a,,b", never match.
        if (tag == "*" || (!tag.empty() && strip_weak(tag) == current)) {
            return true;
        }
    }
    return false;
}

}
