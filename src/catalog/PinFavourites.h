// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

namespace lumora {

class GameManager;

// Keeps the scene's favourites (Orjinaldatabase) pinned in the disk cache, under its layout's group.
void pin_favourites(GameManager& manager);

}
