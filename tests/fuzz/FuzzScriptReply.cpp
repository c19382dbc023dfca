// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The query scripts' replies split on ";", and their numbers: nothing is lost or added.
#include "FuzzCheck.h"
#include "usecases/ScriptRequest.h"

#include <algorithm>
#include <string>

using namespace lumora;

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string_view const reply = fuzz::as_text(data, size);
    auto const pieces = ScriptRequest::split_reply(reply);
    // Empty pieces count too: an empty reply must give one piece, and "a;;b", with two separators,
    // three.
    FUZZ_REQUIRE(pieces.size() == static_cast<std::size_t>(std::count(reply.begin(), reply.end(), ';')) + 1);
    std::string joined;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            joined += ';';
        joined += pieces[i];
        // The comparison is between numbers, not texts, so a piece need not be spelled the way
        // to_string prints it.
        if (auto number = ScriptRequest::parse_int32(pieces[i]))
            FUZZ_REQUIRE(ScriptRequest::parse_int32(std::to_string(*number)) == number);
    }
    FUZZ_REQUIRE(joined == reply);
    return 0;
}
