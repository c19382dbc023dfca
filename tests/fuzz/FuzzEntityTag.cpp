// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// If-None-Match over any header: the current tag is found in a list that names it, strong or
// weak, wherever it stands; "*" always hits; nothing crashes.
#include "FuzzCheck.h"
#include "server/http/EntityTag.h"

#include <string>

using namespace lumora;

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string_view const text = fuzz::as_text(data, size);
    // The first line is the current tag's inside, the rest the header.
    std::size_t const line = text.find('\n');
    std::string_view const header = line == std::string_view::npos ? text : text.substr(line + 1);
    std::string inside(line == std::string_view::npos ? std::string_view() : text.substr(0, line));
    (void)server::if_none_match_hits(header, inside);
    // A tag the server makes: quoted, with no quote, comma or white space inside.
    for (char& c : inside)
        if (c == '"' || c == ',' || c == ' ' || c == '\t' || static_cast<unsigned char>(c) < 0x21
            || static_cast<unsigned char>(c) > 0x7E)
            c = 'x';
    std::string const tag = "\"" + inside + "\"";
    FUZZ_REQUIRE(server::if_none_match_hits("*", tag));
    FUZZ_REQUIRE(server::if_none_match_hits(tag, tag));
    FUZZ_REQUIRE(server::if_none_match_hits("W/" + tag, tag));
    FUZZ_REQUIRE(server::if_none_match_hits("\"other\", " + tag, tag));
    return 0;
}
