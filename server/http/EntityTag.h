// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

namespace lumora::server {

// Whether an If-None-Match value ("*", or a comma list of tags, weak ones with "W/") names the
// current tag. Weak comparison, as a conditional GET uses.
bool if_none_match_hits(std::string_view header, std::string_view current_tag);

}
