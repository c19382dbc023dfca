// What desktop programs print about their monitors (swaymsg, xrandr, gdbus for Mutter and Plasma),
// read by each reader over any text: none crashes, and every monitor one accepts has a name and a
// size. A string quoted for gdbus reads back as itself. Monitors beyond the picture limits are
// refused with the reason before any picture is made for them.
#include "FuzzCheck.h"
#include "usecases/MonitorPictures.h"
#include "platform/services/wallpaper/GVariantText.h"
#include "platform/services/wallpaper/MutterDisplayState.h"
#include "platform/services/wallpaper/PlasmaScreens.h"
#include "platform/services/wallpaper/RandrMonitors.h"
#include "platform/services/wallpaper/SwayOutputs.h"

#include <algorithm>
#include <string>

using namespace lumora;
using namespace lumora::services;

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string_view const text = fuzz::as_text(data, size);
    for (auto read :
         { &SwayOutputs::parse, &RandrMonitors::parse, &MutterDisplayState::parse, &PlasmaScreens::parse }) {
        auto monitors = read(text);
        if (!monitors) {
            FUZZ_REQUIRE(!monitors.error().empty());
            continue;
        }
        FUZZ_REQUIRE(!monitors->empty());
        for (auto const& m : *monitors)
            FUZZ_REQUIRE(!m.name.empty() && m.width > 0 && m.height > 0);
        // No picture is made for a set with a monitor beyond the limits, and only such a set is refused so.
        MonitorPictures plan(*monitors);
        while (auto fetch = plan.next_fetch())
            plan.missing(fetch->set, "not fetched");
        bool const fits = std::all_of(monitors->begin(), monitors->end(),
                                      [](auto const& m) { return gfx::within_picture_limits(m.width, m.height); });
        auto cuts = plan.cut();
        FUZZ_REQUIRE(!cuts);
        FUZZ_REQUIRE((cuts.error().find("more than a wallpaper may have") != std::string::npos) == !fits);
    }
    (void)SwayOutputs::command_error(text);
    auto back = GVariantText::parse(GVariantText::quoted(text));
    FUZZ_REQUIRE(back && back->string() == text);
    return 0;
}
