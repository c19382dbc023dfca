// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The popular grid: the pictures the catalog server ranks as popular, in the server's order. The
// list is asked for once per scene, the first time the section is entered, and filled into the
// fixed pool of cells placed in the scene; later entries show the same grid.
#include "app/GameManager.h"
#include "browse/ImageSelect.h"
#include "usecases/PictureSources.h"
#include "usecases/ScriptRequest.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Scene.h"
#include "protocol/Scripts.h"

namespace lumora {

using namespace engine;

namespace {

// The last identifiers of the reply are loaded at once; the others wait for the trigger zone.
constexpr std::size_t loaded_at_once = 18;

}

void GameManager::ButtonPopilerResimleriVer()
{
    if (PopilerTeksefer)
        return;
    // Before the catalog has been read the server would be told of 0 pictures and no identifier
    // could be looked up; the section waits for the catalog instead of staying empty for the
    // whole scene.
    if (sayim <= 0)
        return;
    PopilerTeksefer = true;
    start_routine("PopilerResim", PopilerResim());
}

Routine GameManager::PopilerResim()
{
    tabloadi = ScriptRequest::table_for_view(UygulamaAdim, OyunGorunum);
    auto request = popular_request(UygulamaAdim, layout.value_or(protocol::Layout::Phone), sayim).send(engine());
    co_await wait_for(request);

    auto ids = popular_pictures(request->text());
    if (!ids) {
        log_line("Popular list: \"" + ids.error().piece + "\" is not a picture number; the list is not shown");
        co_return;
    }
    PopilerMevcutResimIDListem = std::move(*ids);
    log_line(std::to_string(PopilerMevcutResimIDListem.size()));
    PopulerResimleriOlusturYeni();
}

void GameManager::PopulerResimleriOlusturYeni()
{
    NetKonturolEt();
    std::size_t const count = PopilerMevcutResimIDListem.size();
    // Identifiers without a record are passed over, so the filled cells stay together at the start
    // of the grid and each tile's position is its cell's.
    std::size_t next = 0;
    for (std::size_t i = 0; i < PopilerResimlerListe.size(); ++i) {
        Object* cell = PopilerResimlerListe[i].get();
        if (!cell)
            continue;
        auto const [record, position] = next_known_record(PopilerMevcutResimIDListem, next, "Popular");
        if (!record) {
            if (i + 1 == PopilerResimlerListe.size())
                TekrarHizala(PopilerBars);
            cell->hide();
            continue;
        }
        cell->show();
        ImageSelect* tile = &ImageSelect::of_cell(*cell);
        tile->take_picture(*this, *record, static_cast<std::int32_t>(i), &GameManager::PopilerResimlerListe);
        tile->SelectedMenu = ResimDetayMenu;
        if (position + loaded_at_once >= count) {
            tile->StarttaOlcak();
            tile->Tetiklen();
        }
        cell->set_scale(1);
    }
}

}
