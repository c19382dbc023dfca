// What desktop programs print about their monitors (swaymsg, gdbus for Mutter and Plasma),
// read by each reader over any text: none crashes, and every monitor one accepts has a name and a
// size. A string quoted for gdbus reads back as itself.
#include "FuzzCheck.h"
#include "platform/services/wallpaper/GVariantText.h"
#include "platform/services/wallpaper/MutterDisplayState.h"
#include "platform/services/wallpaper/PlasmaScreens.h"
#include "platform/services/wallpaper/SwayOutputs.h"

#include <string>

using namespace lumora;
using namespace lumora::services;

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string_view const text = fuzz::as_text(data, size);
    for (auto read : { &SwayOutputs::parse, &MutterDisplayState::parse, &PlasmaScreens::parse }) {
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
    auto back = GVariantText::parse(GVariantText::quoted(text));
    FUZZ_REQUIRE(back && back->string() == text);
    return 0;
}
