// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "scenes/ReturnToSection.h"

#include "usecases/ReloadReturn.h"
#include "platform/engine/Engine.h"

namespace lumora::scenes {

void ReturnToSection::on_start()
{
    auto* back = engine().find_service<ReloadReturn>();
    if (!back)
        return;
    // An unknown panel name matches no entry and leaves the scene on its opening section.
    std::string const panel = back->take();
    for (Section const& s : sections) {
        // The first match with a live button wins, so at most one click is made.
        if (s.panel == panel && s.button && panel != "Home") {
            s.button->click();
            return;
        }
    }
}

}
