// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The crop view: the picture at the pixels of the monitor the window is on (until it comes, or where
// the server has none, the open picture cut at its centre to that monitor's shape).
#include "actions/CropView.h"

#include "actions/ForScreen.h"
#include "app/GameManager.h"
#include "browse/ImageSelect.h"
#include "platform/engine/Engine.h"
#include "platform/gfx/ImageOps.h"
#include "platform/gfx/RenderTargets.h"
#include "platform/net/WebRequest.h"
#include "platform/services/DesktopDisplay.h"

namespace lumora {

namespace {

// Made outside the routine: GCC 12 destroys a closure built inside a co_await expression twice.
engine::WaitUntil until_known(std::shared_ptr<std::optional<PixelSize>> const& screen)
{
    return engine::wait_until([screen] { return screen->has_value(); });
}

}

CropView* CropView::of(GameManager const& manager) { return manager.object().get<CropView>(); }

void CropView::cut(std::optional<float> aspect)
{
    GameManager* m = manager.get();
    if (!m || !m->KripilanResim)
        return;
    m_at_screen = false;
    m_note.clear();
    // A view that shows nothing yet (or the loading picture) gives the crop view nothing, and
    // its button says so.
    m->KripilanResim->texture.reset();
    m_source.reset();
    gfx::TextureRef open = m->SelecetZoomImage ? m->SelecetZoomImage->texture : nullptr;
    if (!open || m->IsLoadingPicture(open))
        return;
    engine::Vec2 screen = engine().screen_size();
    if (auto* display = engine().find_service<services::DesktopDisplay>(); display && display->size())
        screen = { static_cast<float>(display->size()->width), static_cast<float>(display->size()->height) };
    auto pixels = engine().service<gfx::RenderTargets>().read_back(*open);
    if (!pixels || screen.y <= 0)
        return;
    // Only the renderer needs these pixels: the copy handed to the wallpaper is made through a
    // render target.
    m->KripilanResim->texture
        = gfx::make_texture(gfx::crop_to_aspect(*pixels, aspect.value_or(screen.x / screen.y)), false, "crop view");
    m_source = open;
}

void CropView::cut_again_if_older()
{
    GameManager* m = manager.get();
    if (!m || !m->KripilanResim)
        return;
    gfx::TextureRef open = m->SelecetZoomImage ? m->SelecetZoomImage->texture : nullptr;
    if (open && !m->IsLoadingPicture(open) && open != m_source.lock() && !m_at_screen)
        cut();
}

void CropView::fetch_for_screen() { restart_routine("CropViewForScreen", for_screen()); }

engine::Routine CropView::for_screen()
{
    GameManager* m = manager.get();
    gfx::TextureRef open = m && m->SelecetZoomImage ? m->SelecetZoomImage->texture : nullptr;
    if (!m || !m->KripilanResim || !m->SeciliResim || !open || m->IsLoadingPicture(open))
        co_return;
    std::int32_t const id = m->SeciliResim->ImageNO;
    std::string const collection = m->UygulamaAdim;
    auto screen = ask_screen_pixels(engine());
    if (!*screen)
        co_await until_known(screen);
    net::WebRequestRef sized = lumora::fetch_for_screen(engine(), collection, id, **screen);
    if (sized)
        co_await engine::wait_for(sized);
    m = manager.get();
    if (!m || !m->KripilanResim)
        co_return;
    ScreenPicture picture = take_screen_picture(sized, nullptr, **screen);
    if (picture.texture) {
        // Already the screen's shape and pixels: nothing is cut from it.
        m->KripilanResim->texture = picture.texture;
        m_source = open;
        m_at_screen = true;
        m_note = picture.note;
        co_return;
    }
    // The open picture cut to the monitor's shape, as large as it holds.
    cut(static_cast<float>((*screen)->width) / static_cast<float>((*screen)->height));
    if (m->KripilanResim->texture)
        m_note = ScreenPictures::enlarged_note(**screen, m->KripilanResim->texture->width(),
                                               m->KripilanResim->texture->height());
}

}
