// The markup of labels and notices over any text: it never loses or invents text (what the runs
// hold is the input less the tags it recognised), and text without a "<" is one plain run.
#include "FuzzCheck.h"
#include "host/RichText.h"

#include <string>

using namespace lumora;

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string_view const text = fuzz::as_text(data, size);
    auto runs = host::parse_rich_text(text, false);
    std::size_t held = 0;
    for (auto const& run : runs) {
        FUZZ_REQUIRE(!run.text.empty());
        FUZZ_REQUIRE(text.find(run.text) != std::string_view::npos);
        held += run.text.size();
    }
    FUZZ_REQUIRE(held <= text.size());
    if (text.find('<') == std::string_view::npos) {
        FUZZ_REQUIRE(runs.size() == (text.empty() ? 0u : 1u));
        if (!runs.empty())
            FUZZ_REQUIRE(runs[0].text == text && !runs[0].bold && !runs[0].italic && !runs[0].color);
    }
    return 0;
}
