// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "protocol/Scripts.h"

namespace lumora::protocol {

// Holds the text side of the script requests: it recognises the keyword scripts, builds script
// paths, and writes and splits the replies whose values are separated by ";". The writers join
// values without escaping, so a keyword must hold no ";" for split_reply to give back the same
// pieces.
std::optional<int> scripts::keyword_slot(std::string_view script)
{
    for (int slot = 0; slot < static_cast<int>(keyword.size()); ++slot) {
        if (script == keyword[static_cast<std::size_t>(slot)])
            return slot;
    }
    return std::nullopt;
}

std::string scripts::path(std::string_view script) { return std::string(folder) + "/" + std::string(script); }

std::vector<std::string> split_reply(std::string_view reply)
{
    std::vector<std::string> pieces;
    std::size_t begin = 0;
    for (;;) {
        std::size_t end = reply.find(';', begin);
        if (end == std::string_view::npos) {
            // The rest is added even when empty, so there is one piece more than there are
            // separators.
            pieces.emplace_back(reply.substr(begin));
            return pieces;
        }
        pieces.emplace_back(reply.substr(begin, end - begin));
        begin = end + 1;
    }
}

std::string like_reply(std::int64_t likes) { return std::to_string(likes) + ";"; }

std::string details_reply(std::int64_t likes, std::span<std::string const, 3> keys)
{
    // No ";" follows the last key, so the reply splits into exactly four pieces, empty keys
    // included.
    return std::to_string(likes) + ";" + keys[0] + ";" + keys[1] + ";" + keys[2];
}

std::string popular_reply(std::span<std::int32_t const> ids)
{
    // No identifiers give an empty reply, without a lone ";".
    std::string text;
    for (auto id : ids) {
        text += std::to_string(id);
        text += ';';
    }
    return text;
}

}
