// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// A line of the import manifest over any text: the fields it splits into, quoted again, split back
// into themselves, and a field with no comma or quote in it is taken as it is.
#include "FuzzCheck.h"
#include "server/seed/ManifestLine.h"

#include <string>

using namespace lumora;

namespace {

std::string quoted(std::string const& field)
{
    std::string out = "\"";
    for (char c : field)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string_view const line = fuzz::as_text(data, size);
    auto fields = server::split_csv_line(line);
    if (line.find('"') == std::string_view::npos) {
        FUZZ_REQUIRE(fields.has_value());
        std::string joined;
        for (std::size_t i = 0; i < fields->size(); ++i)
            joined += (i ? "," : "") + (*fields)[i];
        FUZZ_REQUIRE(joined == line);
    }
    if (!fields)
        return 0;
    FUZZ_REQUIRE(!fields->empty());
    std::string again;
    for (std::size_t i = 0; i < fields->size(); ++i)
        again += (i ? "," : "") + quoted((*fields)[i]);
    auto back = server::split_csv_line(again);
    FUZZ_REQUIRE(back && *back == *fields);
    return 0;
}
