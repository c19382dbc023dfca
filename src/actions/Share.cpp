// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// Sharing the open picture (written as "AnlikResim.png" in the cache folder) and sharing the app,
// both with a text that ends in the store page's address.
#include "app/GameManager.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/gfx/TextureAccess.h"
#include "platform/services/overlays/NoticeBoard.h"
#include "platform/services/share/ShareService.h"
#include "platform/store/Files.h"
#include "platform/store/Folders.h"

namespace lumora {

namespace {

// One function for every share's result: it only logs, so it may run after the scene is gone.
void share_result(services::ShareResult result, std::string const& target)
{
    log_line(std::string("Paylaşma durumu: ") + services::to_string(result) + ", secilen uygulama: " + target);
}

// Without a notice board the text is dropped and the caller goes on.
void notice(engine::Engine& engine, std::string const& text)
{
    if (auto* notices = engine.find_service<services::NoticeBoard>())
        notices->show(text);
}

}

void GameManager::ResimPaylas() { restart_routine("ScreenshotAlVePaylas", ScreenshotAlVePaylas()); }

// Shares the texture itself, not a capture of the screen: it is encoded as PNG, written to the
// cache folder and passed on as a file. A failure to encode or write ends the routine with a log
// line and a notice, before any request is made.
Routine GameManager::ScreenshotAlVePaylas()
{
    co_await engine::end_of_frame();
    gfx::TextureRef shown = SelecetZoomImage ? SelecetZoomImage->texture : nullptr;
    // The pictures that stand in for a loading or failed one are not worth sharing; dropping the
    // reference makes the choice below fall to PlayStoreSimge.
    if (shown && IsLoadingPicture(shown)) {
        notice(engine(), "The picture has not arrived yet: the app's picture is shared instead");
        shown.reset();
    }
    ss = shown ? shown : PlayStoreSimge;
    if (!ss)
        co_return;

    // The name is fixed, so each share overwrites the picture of the one before.
    std::filesystem::path file = engine().service<store::Folders>().cache / "AnlikResim.png";
    auto png = gfx::encode_texture_png(*ss);
    if (!png) {
        log_line("AnlikResim.png: not written: " + gfx::describe(png.error(), *ss));
        notice(engine(), "Could not share the picture: it cannot be read");
        co_return;
    }
    // The request carries only the path, so the file has to be complete before share() is called.
    if (!store::write_file_atomic(file, std::span<std::uint8_t const>(*png))) {
        log_line("AnlikResim.png: not written: " + file.string());
        notice(engine(), "Could not share the picture: " + file.parent_path().string() + " cannot be written");
        co_return;
    }

    services::ShareRequest request;
    request.add_file(file)
        .set_subject("Konu buraya gelecek")
        .set_text("Best Wallpaper Apps: " + Link)
        .set_callback(&share_result);
    engine().service<services::ShareService>().share(std::move(request));
}

void GameManager::BuUygulamayiPaylasButton()
{
    // Text only: with no file there is nothing to write first, and with no callback the result is
    // not logged.
    services::ShareRequest request;
    request.set_title("Share").set_text("Best Wallpaper Apps: " + Link);
    engine().service<services::ShareService>().share(std::move(request));
}

}
