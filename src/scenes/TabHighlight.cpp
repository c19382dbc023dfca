// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "scenes/TabHighlight.h"

#include "scenes/SceneKit.h"

namespace lumora::scenes {

void TabHighlight::on_frame()
{
    for (Tab const& tab : tabs) {
        bool const chosen = tab.panel && tab.panel->active();
        if (tab.back)
            tab.back->color = chosen ? theme::surface_raised : theme::surface;
        if (tab.caption) {
            // The alpha is left alone: a caption may be faded by its own group.
            engine::Color colour = chosen ? theme::accent : theme::text;
            colour.a = tab.caption->color.a;
            tab.caption->color = colour;
        }
    }
}

}
