// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace lumora {

// What a retry's scene reload hands on to the scene it loads: the name of the section panel that
// was on screen ("Popular", "Begenilenler", ...), so the new scene opens it again instead of
// starting at home. A scene's own state goes with the scene, so this lives beside the engine (the
// platform provides it); the new scene takes it once and empties it.
struct ReloadReturn {
    std::string section;

    std::string take()
    {
        std::string taken = std::move(section);
        section.clear();
        return taken;
    }
};

}
