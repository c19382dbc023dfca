// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// Saving the open picture to the gallery (its original, else the open picture as JPEG), and setting
// the crop view (see CropView) as the wallpaper through a readable copy made in a render target.
#include "actions/CropView.h"
#include "actions/PictureActions.h"
#include "app/GameManager.h"
#include "usecases/ScreenPictures.h"
#include "browse/ImageSelect.h"
#include "platform/core/Log.h"
#include "usecases/Settings.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Scene.h"
#include "platform/gfx/RenderTargets.h"
#include "platform/gfx/Texture2D.h"
#include "platform/net/WebClient.h"
#include "platform/net/WebRequest.h"
#include "platform/gfx/Codec.h"
#include "platform/services/gallery/GalleryService.h"
#include "platform/services/links/LinkOpener.h"
#include "platform/services/overlays/NoticeBoard.h"
#include "platform/services/gallery/UserDirs.h"
#include "platform/services/wallpaper/WallpaperService.h"

namespace lumora {

namespace {

// The bytes of an original that came whole and is a picture; none otherwise.
std::span<std::uint8_t const> original_bytes(net::WebRequestRef const& original)
{
    if (!original || original->error() != net::WebError::None || !original->body_complete())
        return {};
    std::span<std::uint8_t const> bytes(reinterpret_cast<std::uint8_t const*>(original->text().data()),
                                        original->text().size());
    if (!gfx::looks_like_jpeg(bytes) && !gfx::looks_like_png(bytes))
        return {};
    return bytes;
}

}

void GameManager::ResimCekk() { start_routine("ScreenshotAlVeKaydet", ScreenshotAlVeKaydet()); }

Routine GameManager::ScreenshotAlVeKaydet()
{
    co_await engine::end_of_frame();
    gfx::TextureRef texture = action_picture(*this, SelecetZoomImage.get(), "Could not save the picture");
    if (!texture)
        co_return;
    // The best copy there is: the original as it was imported; the open picture where the server
    // keeps none.
    net::WebRequestRef original;
    if (auto* web = engine().find_service<net::WebClient>(); web && SeciliResim) {
        original = web->get_text(
            ScreenPictures::original_address(engine().service<Settings>().server, UygulamaAdim, SeciliResim->ImageNO));
        co_await engine::wait_for(original);
    }
    auto& gallery = engine().service<services::GalleryService>();
    std::string const& album = engine().service<Settings>().product_name;
    services::PermissionAnswer answer;
    if (auto bytes = original_bytes(original); !bytes.empty()) {
        bool const png = gfx::looks_like_png(bytes);
        answer = gallery.save_file(bytes, album, gallery_file_name(engine(), png ? ".png" : ".jpg"));
    } else {
        if (original)
            log_line("Save: no original (" + (original->error_text().empty() ? "not a picture" : original->error_text())
                     + "); the open picture is saved");
        answer = gallery.save_image(texture, album, gallery_file_name(engine(), ".jpg"));
    }
    log_line(std::string("İzin durumu: ") + services::to_string(answer));
    // A failed save has said why already.
    if (answer == services::PermissionAnswer::Granted)
        SavedNotice(gallery.last_saved());
}

void GameManager::SavedNotice(std::optional<std::filesystem::path> const& file)
{
    auto* notices = engine().find_service<services::NoticeBoard>();
    if (!notices)
        return;
    if (!file) {
        notices->show("Saved to your pictures");
        return;
    }
    services::NoticeAction open_folder;
    if (engine().find_service<services::LinkOpener>()) {
        open_folder.label = "Open folder";
        open_folder.run = [engine = &engine(), file = *file] {
            if (auto* links = engine->find_service<services::LinkOpener>())
                links->show_in_folder(file);
        };
    }
    notices->show("Saved to " + services::UserDirs::shown(*file), std::move(open_folder));
}

void GameManager::ResimCekkKrip()
{
    std::string const refused = "Could not set the wallpaper";
    // The panel closes with the action, so its notice is seen.
    if (wallpaperUI)
        wallpaperUI->hide();
    // The full-size picture may have arrived since the panel opened: the crop is cut again from
    // the best picture the viewer has now, never set from the thumbnail.
    CropView* crop = CropView::of(*this);
    if (crop)
        crop->cut_again_if_older();
    gfx::TextureRef texture = KripilanResim ? KripilanResim->texture : nullptr;
    if (!texture) {
        // The crop view is empty when the viewer had nothing to cut it from: the viewer says why.
        if (action_picture(*this, SelecetZoomImage.get(), refused)) {
            if (auto* notices = engine().find_service<services::NoticeBoard>())
                notices->show(refused + ": the crop was made before the picture arrived; open the panel again");
        }
        return;
    }
    gfx::TextureRef copy = duplicateTexture(texture);
    if (!copy)
        return;
    engine().service<services::WallpaperService>().set_cropped(copy, std::nullopt, true,
                                                               services::WallpaperTarget::Unspecified, {});
    if (crop)
        show_enlarged_notice(engine(), crop->note());
}

gfx::TextureRef GameManager::duplicateTexture(gfx::TextureRef const& source)
{
    if (!source)
        return nullptr;
    auto& targets = engine().service<gfx::RenderTargets>();
    gfx::RenderTexture* temporary = targets.get_temporary(
        source->width(), source->height(), 0, gfx::RenderTextureFormat::Default, gfx::RenderTextureReadWrite::Linear);
    targets.blit(*source, *temporary);
    gfx::RenderTexture* previous = targets.active();
    targets.set_active(temporary);
    gfx::Texture2D readable(source->width(), source->height(), true, source->label());
    auto read = readable.read_pixels(targets, 0, 0, temporary->width(), temporary->height(), 0, 0);
    readable.apply();
    targets.set_active(previous);
    targets.release_temporary(temporary);
    if (!read) {
        log_line("duplicateTexture: " + gfx::describe(read.error(), *source));
        return nullptr;
    }
    return readable.texture();
}

}
