// What desktops print about their monitors (swaymsg's outputs, Plasma's listing script), read by
// each reader over any text: none crashes, and every monitor one accepts has a name and a size.
#include "FuzzCheck.h"
#include "platform/services/wallpaper/PlasmaScreens.h"
#include "platform/services/wallpaper/SwayOutputs.h"

#include <string>

using namespace lumora;
using namespace lumora::services;

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string_view const text = fuzz::as_text(data, size);
    for (auto read : { &SwayOutputs::parse, &PlasmaScreens::parse }) {
        auto monitors = read(text);
        if (!monitors) {
            FUZZ_REQUIRE(!monitors.error().empty());
            continue;
        }
        FUZZ_REQUIRE(!monitors->empty());
        for (auto const& m : *monitors)
            FUZZ_REQUIRE(!m.name.empty() && m.width > 0 && m.height > 0);
    }
    (void)SwayOutputs::command_error(text);
    return 0;
}
