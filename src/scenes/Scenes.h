// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

namespace lumora::engine {
class Engine;
}

namespace lumora::scenes {

// Registers the app's scenes with the engine: "Start" (switches to "Menu"), "Menu" (portrait,
// phone pictures) and "Yatay" (landscape, tablet pictures).
void register_scenes(engine::Engine&);

}
