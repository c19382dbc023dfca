// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// Saving the open picture to the gallery (its original, else the open picture as JPEG), and the crop view: the picture
// at the pixels of the monitor the window is on (until it comes, or where the server has none, the open picture cut at
// its centre to that monitor's shape), which is set as the wallpaper through a readable copy made
// in a render target.
#include "usecases/ScreenPictures.h"
#include "app/GameManager.h"
#include "browse/ImageSelect.h"
#include "platform/core/Log.h"
#include "usecases/Settings.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Scene.h"
#include "platform/gfx/ImageOps.h"
#include "platform/gfx/RenderTargets.h"
#include "platform/gfx/Texture2D.h"
#include "platform/net/WebClient.h"
#include "platform/net/WebRequest.h"
#include "platform/gfx/Codec.h"
#include "platform/services/DesktopDisplay.h"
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

// Made outside the routine: GCC 12 destroys a closure built inside a co_await expression twice.
engine::WaitUntil until_known(std::shared_ptr<std::optional<PixelSize>> const& screen)
{
    return engine::wait_until([screen] { return screen->has_value(); });
}

}

void GameManager::ResimCekk() { start_routine("ScreenshotAlVeKaydet", ScreenshotAlVeKaydet()); }

Routine GameManager::ScreenshotAlVeKaydet()
{
    co_await engine::end_of_frame();
    gfx::TextureRef texture = ActionPicture(SelecetZoomImage.get(), "Could not save the picture");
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
        answer = gallery.save_file(bytes, album, GalleryFileName(png ? ".png" : ".jpg"));
    } else {
        if (original)
            log_line("Save: no original (" + (original->error_text().empty() ? "not a picture" : original->error_text())
                     + "); the open picture is saved");
        answer = gallery.save_image(texture, album, GalleryFileName(".jpg"));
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
    gfx::TextureRef open = SelecetZoomImage ? SelecetZoomImage->texture : nullptr;
    if (KripilanResim && open && !IsLoadingPicture(open) && open != crop_source.lock() && !crop_at_screen)
        CutCropView();
    gfx::TextureRef texture = KripilanResim ? KripilanResim->texture : nullptr;
    if (!texture) {
        // The crop view is empty when the viewer had nothing to cut it from: the viewer says why.
        if (ActionPicture(SelecetZoomImage.get(), refused)) {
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
    ShowEnlargedNotice(crop_note);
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

void GameManager::OpenWallpaperPanel()
{
    if (!wallpaperUI)
        return;
    CutCropView();
    restart_routine("CropViewForScreen", CropViewForScreen());
    AskForMonitors();
    MarkWhatTheDesktopCannotDo();
    // The notices of what the last choice did sit where the panel's buttons are: a tap meant for a
    // button would take a notice away instead.
    if (auto* notices = engine().find_service<services::NoticeBoard>())
        notices->put_away();
    wallpaperUI->show();
}

Routine GameManager::CropViewForScreen()
{
    gfx::TextureRef open = SelecetZoomImage ? SelecetZoomImage->texture : nullptr;
    if (!KripilanResim || !SeciliResim || !open || IsLoadingPicture(open))
        co_return;
    std::int32_t const id = SeciliResim->ImageNO;
    auto screen = AskScreenPixels();
    if (!*screen)
        co_await until_known(screen);
    net::WebRequestRef sized = FetchForScreen(id, **screen);
    if (sized)
        co_await engine::wait_for(sized);
    if (!KripilanResim)
        co_return;
    ScreenPicture picture = TakeScreenPicture(sized, nullptr, **screen);
    if (picture.texture) {
        // Already the screen's shape and pixels: nothing is cut from it.
        KripilanResim->texture = picture.texture;
        crop_source = open;
        crop_at_screen = true;
        crop_note = picture.note;
        co_return;
    }
    // The open picture cut to the monitor's shape, as large as it holds.
    CutCropView(static_cast<float>((*screen)->width) / static_cast<float>((*screen)->height));
    if (KripilanResim->texture)
        crop_note = ScreenPictures::enlarged_note(**screen, KripilanResim->texture->width(),
                                                  KripilanResim->texture->height());
}

void GameManager::MarkWhatTheDesktopCannotDo()
{
    auto* wallpaper = engine().find_service<services::WallpaperService>();
    if (!wallpaper || !wallpaperUI)
        return;
    struct Choice {
        char const* name;
        services::WallpaperTarget target;
        bool chooser;
    };
    for (Choice c : { Choice { "HomeScreenButton", services::WallpaperTarget::System, false },
                      Choice { "LockScreenButton", services::WallpaperTarget::Lock, false },
                      Choice { "BothScreensButton", services::WallpaperTarget::Unspecified, false },
                      Choice { "ChooserButton", services::WallpaperTarget::Unspecified, true } }) {
        engine::Object* object = scene().find_any(c.name);
        auto* button = object ? object->get<engine::Button>() : nullptr;
        engine::Object* caption_object = object ? object->first_child() : nullptr;
        auto* caption = caption_object ? caption_object->get<engine::TextLabel>() : nullptr;
        if (!button || !caption)
            continue;
        auto [own, added] = wallpaper_captions.try_emplace(c.name, caption->text);
        if (added)
            wallpaper_caption_sizes[c.name] = caption->size;
        std::string const why = wallpaper->why_not(c.target, c.chooser);
        button->usable = why.empty();
        caption->text = why.empty() ? own->second : own->second + ": " + why;
        // The reason makes the caption long: it is set smaller to fit the button.
        caption->size = why.empty() ? wallpaper_caption_sizes[c.name] : wallpaper_caption_sizes[c.name] * 0.75f;
    }
}

void GameManager::CutCropView(std::optional<float> aspect)
{
    if (!KripilanResim)
        return;
    crop_at_screen = false;
    crop_note.clear();
    // A view that shows nothing yet (or the loading picture) gives the crop view nothing, and
    // its button says so.
    KripilanResim->texture.reset();
    crop_source.reset();
    gfx::TextureRef open = SelecetZoomImage ? SelecetZoomImage->texture : nullptr;
    if (!open || IsLoadingPicture(open))
        return;
    engine::Vec2 screen = engine().screen_size();
    if (auto* display = engine().find_service<services::DesktopDisplay>(); display && display->size())
        screen = { static_cast<float>(display->size()->width), static_cast<float>(display->size()->height) };
    auto pixels = engine().service<gfx::RenderTargets>().read_back(*open);
    if (!pixels || screen.y <= 0)
        return;
    // Only the renderer needs these pixels: the copy handed to the wallpaper is made through a
    // render target.
    KripilanResim->texture
        = gfx::make_texture(gfx::crop_to_aspect(*pixels, aspect.value_or(screen.x / screen.y)), false, "crop view");
    crop_source = open;
}

}
