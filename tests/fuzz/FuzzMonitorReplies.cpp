// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// What desktops print about their monitors (swaymsg's outputs, Plasma's listing script), read by
// each reader over any text: none crashes, and every monitor one accepts has a name and a size.
// Monitors beyond the picture limits are refused with the reason before any picture is made for them.
#include "FuzzCheck.h"
#include "platform/services/wallpaper/PlasmaScreens.h"
#include "platform/services/wallpaper/SwayOutputs.h"
#include "usecases/MonitorPictures.h"

#include <algorithm>
#include <string>

using namespace lumora;
using namespace lumora::services;

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string_view const text = fuzz::as_text(data, size);
    for (auto read : { &SwayOutputs::parse, &PlasmaScreens::parse }) {
        auto monitors = read(text);
        if (!monitors) {
            FUZZ_REQUIRE(!describe(monitors.error()).empty());
            continue;
        }
        FUZZ_REQUIRE(!monitors->empty());
        for (auto const& m : *monitors)
            FUZZ_REQUIRE(!m.name.empty() && m.width > 0 && m.height > 0);
        // No picture is made for a set with a monitor beyond the limits, and only such a set is refused so.
        MonitorPictures plan(*monitors);
        while (auto fetch = plan.next_fetch())
            plan.missing(fetch->set, { MonitorPictures::Missing::Kind::Fetch, PictureProblem::NoConnection });
        bool const fits = std::all_of(monitors->begin(), monitors->end(),
                                      [](auto const& m) { return gfx::within_picture_limits(m.width, m.height); });
        auto cuts = plan.cut();
        FUZZ_REQUIRE(!cuts);
        FUZZ_REQUIRE((cuts.error().kind == MonitorPictures::CutError::Kind::TooLarge) == !fits);
    }
    (void)SwayOutputs::command_error(text);
    return 0;
}
