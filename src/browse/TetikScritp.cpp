// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "browse/TetikScritp.h"

#include "browse/ImageSelect.h"
#include "platform/engine/ImageView.h"
#include "platform/engine/Object.h"

namespace lumora {

using namespace engine;

void TetikScritp::on_trigger_enter(Object& cell)
{
    auto* tile = cell.get<ImageSelect>();
    if (!tile)
        return;
    // Turns back on a view that the exit below or the viewer's let_go_behind disabled; a tile with
    // no view still gets its TekrarIndir call.
    if (auto* view = cell.get<ImageView>())
        view->enabled = true;
    tile->TekrarIndir();
}

void TetikScritp::on_trigger_exit(Object& cell)
{
    auto* view = cell.get<ImageView>();
    auto* tile = cell.get<ImageSelect>();
    // Unlike on entry, both are needed: a tile without a view is not disposed.
    if (!view || !tile)
        return;
    tile->Dispose();
    view->enabled = false;
}

}
