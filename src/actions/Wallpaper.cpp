// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// Setting the open picture as a wallpaper: the permission first, then, from the end of the tap's
// frame, the picture at the pixels of the monitor the window is on, a PNG copy of it into the
// gallery, then the wallpaper service (save first, then set). The three direct actions also show a
// spinner for one second.
#include "actions/ForScreen.h"
#include "actions/PictureActions.h"
#include "app/GameManager.h"
#include "browse/ImageSelect.h"
#include "platform/core/Log.h"
#include "usecases/PinGroups.h"
#include "usecases/Settings.h"
#include "platform/engine/Engine.h"
#include "platform/net/WebClient.h"
#include "platform/services/gallery/GalleryService.h"
#include "platform/services/overlays/NoticeBoard.h"
#include "platform/services/overlays/SpinnerDialog.h"
#include "platform/services/wallpaper/WallpaperService.h"
#include "platform/store/DiskCache.h"

namespace lumora {

using services::WallpaperTarget;

namespace {

// The picture of a wallpaper that is set stays in the disk cache while it is the wallpaper, so it
// can be shown (and set again) without the server. The chooser may set either screen.
void pin_wallpaper(GameManager& m, std::string address, bool home, bool lock)
{
    auto* cache = m.engine().find_service<store::DiskCache>();
    ImageSelect* picture = m.SeciliResim.get();
    if (address.empty() && picture)
        address = picture->BuyukBoyURl;
    if (!cache || address.empty())
        return;
    if (home)
        pin(*cache, PinGroup::WallpaperHome, { address });
    if (lock)
        pin(*cache, PinGroup::WallpaperLock, { address });
}

engine::WaitUntil until_known(std::shared_ptr<std::optional<PixelSize>> const& screen)
{
    return engine::wait_until([screen] { return screen->has_value(); });
}

}

void GameManager::OnSetWallpaperFromTexture() { WallpaperAction("Home Screen", WallpaperStep::Home); }
void GameManager::OnSetLockScreenWallpaperFromTexture() { WallpaperAction("Lock Screen", WallpaperStep::Lock); }
void GameManager::OnSetWallpaperFromTextursGenel()
{
    WallpaperAction("Home Screen And Lock Screen", WallpaperStep::Both);
}
void GameManager::YeniKripButtonuGelismis() { WallpaperAction({}, WallpaperStep::Chooser); }

void GameManager::WallpaperAction(std::string const& spinner_title, WallpaperStep step)
{
    bool direct = step != WallpaperStep::Chooser;
    // The panel closes after every action, so the notice that reports it is seen.
    if (wallpaperUI)
        wallpaperUI->hide();
    if (storage_permission_granted(engine())) {
        switch (step) {
        case WallpaperStep::Home: start_routine("OnceKaydetSonraBul", OnceKaydetSonraBul()); break;
        case WallpaperStep::Lock: start_routine("OnceKaydetSonraBulLock", OnceKaydetSonraBulLock()); break;
        case WallpaperStep::Both:
            start_routine("OnceKaydetSonraBulIkisiBirden", OnceKaydetSonraBulIkisiBirden());
            break;
        case WallpaperStep::Chooser: start_routine("OnceKaydetSonraBulKirpbutun", OnceKaydetSonraBulKirpbutun()); break;
        }
    }
    if (direct)
        ShowSpinnerProgressDialog(spinner_title);
}

void GameManager::ShowSpinnerProgressDialog(std::string const& Anabaslik)
{
    start_routine("ShowSpinnerForDuration", ShowSpinnerForDuration(Anabaslik));
}

Routine GameManager::ShowSpinnerForDuration(std::string Anabaslik)
{
    // The spinner lives in this routine's frame: a stopped routine takes it off the screen too.
    auto spinner
        = engine().service<services::SpinnerDialog>().create(Anabaslik, "Processing...", services::SpinnerTheme::Dark);
    spinner->show();
    co_await engine::wait_seconds(1);
    spinner->dismiss();
    co_await engine::wait_seconds(1);
}

Routine GameManager::OnceKaydetSonraBul() { return SaveThenSet(WallpaperStep::Home); }
Routine GameManager::OnceKaydetSonraBulLock() { return SaveThenSet(WallpaperStep::Lock); }
Routine GameManager::OnceKaydetSonraBulIkisiBirden() { return SaveThenSet(WallpaperStep::Both); }
Routine GameManager::OnceKaydetSonraBulKirpbutun() { return SaveThenSet(WallpaperStep::Chooser); }

Routine GameManager::SaveThenSet(WallpaperStep step)
{
    co_await engine::end_of_frame();
    gfx::TextureRef open = action_picture(*this, SelecetZoomImage.get(), "Could not set the wallpaper");
    if (!open)
        co_return;
    // The picture at the pixels of the monitor the window is on; the open one where there is none.
    std::int32_t const id = SeciliResim ? SeciliResim->ImageNO : 0;
    auto screen = ask_screen_pixels(engine());
    if (!*screen)
        co_await until_known(screen);
    net::WebRequestRef sized = SeciliResim ? fetch_for_screen(engine(), UygulamaAdim, id, **screen) : nullptr;
    if (sized)
        co_await engine::wait_for(sized);
    ScreenPicture picture = take_screen_picture(sized, open, **screen);

    auto answer = engine().service<services::GalleryService>().save_image(
        picture.texture, engine().service<Settings>().product_name, gallery_file_name(engine(), ".png"));
    log_line(std::string("İzin durumu: ") + services::to_string(answer));
    wallpaperTexture = picture.texture;

    auto& wallpaper = engine().service<services::WallpaperService>();
    switch (step) {
    case WallpaperStep::Home: wallpaper.set(wallpaperTexture, std::nullopt, false, WallpaperTarget::System, {}); break;
    case WallpaperStep::Lock: wallpaper.set(wallpaperTexture, std::nullopt, true, WallpaperTarget::Lock, {}); break;
    case WallpaperStep::Both:
        // The lock screen first, then the home screen, with the same picture.
        wallpaper.set(wallpaperTexture, std::nullopt, true, WallpaperTarget::Lock, {});
        wallpaper.set(wallpaperTexture, std::nullopt, false, WallpaperTarget::System, {});
        break;
    case WallpaperStep::Chooser:
        wallpaper.open_chooser(wallpaperTexture, std::nullopt, true, WallpaperTarget::Unspecified, {});
        break;
    }
    show_enlarged_notice(engine(), picture.note);
    pin_wallpaper(*this, picture.address, step != WallpaperStep::Lock, step != WallpaperStep::Home);
}

bool GameManager::IsLoadingPicture(gfx::TextureRef const& texture) const
{
    if (!texture)
        return false;
    if (texture == YukleniyorTexture || texture == CouldNotLoadTexture)
        return true;
    // Also a copy of one made elsewhere from the same resource.
    for (char const* resource :
         { "Images/Yukleniyor", "Images/Yukleniyor2", "Images/CouldNotLoad", "Images/CouldNotLoad2" }) {
        if (texture->label() == resource)
            return true;
    }
    return false;
}

}
