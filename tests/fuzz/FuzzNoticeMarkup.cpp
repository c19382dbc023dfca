// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The markup of labels and notices over any text: it never invents text (what the runs hold, in
// order, is drawn from the input), and text without a "<" is one plain run.
#include "FuzzCheck.h"
#include "host/RichText.h"

#include <string>

using namespace lumora;

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string_view const text = fuzz::as_text(data, size);
    auto runs = host::parse_rich_text(text, false);
    std::size_t at = 0;
    for (auto const& run : runs) {
        FUZZ_REQUIRE(!run.text.empty());
        for (char c : run.text) {
            at = text.find(c, at);
            FUZZ_REQUIRE(at != std::string_view::npos);
            ++at;
        }
    }
    if (text.find('<') == std::string_view::npos) {
        FUZZ_REQUIRE(runs.size() == (text.empty() ? 0u : 1u));
        if (!runs.empty())
            FUZZ_REQUIRE(runs[0].text == text && !runs[0].bold && !runs[0].italic && !runs[0].color);
    }
    return 0;
}
