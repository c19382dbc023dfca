// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "app/StartClose.h"

#include "platform/engine/Engine.h"

namespace lumora {

void StartClose::on_load()
{
    // The load waits for the delay, so on_load returns before the scene is replaced.
    call_later("SahneDegistir", 0.1, [this] { SahneDegistir(); });
}

void StartClose::SahneDegistir() { engine().scenes().load("Menu"); }

}
