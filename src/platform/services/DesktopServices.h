// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/gfx/RenderTargets.h"
#include "platform/services/share/AndroidBridge.h"
#include "platform/services/InputFocus.h"
#include "platform/services/DesktopDisplay.h"
#include "platform/services/gallery/DesktopGallery.h"
#include "platform/services/links/DesktopLinkOpener.h"
#include "platform/services/portal/DesktopPortal.h"
#include "platform/services/wallpaper/DesktopWallpaper.h"
#include "platform/services/share/HostActivity.h"
#include "platform/services/overlays/NoticeBoard.h"
#include "platform/services/overlays/OverlaySpinnerDialog.h"
#include "platform/services/links/ProcessLauncher.h"
#include "platform/services/SettingPermissionService.h"
#include "platform/services/share/SheetShareService.h"
#include "platform/services/gallery/UserDirs.h"
#include "platform/services/share/ShareTargets.h"

#include <filesystem>

namespace lumora::engine {
class Engine;
}

namespace lumora::services {

// Every desktop service the app reaches through the engine, made once for the program's life.
// install() provides each under its interface (WallpaperService, GalleryService, ShareService,
// PermissionService, SpinnerDialog, LinkOpener) and as itself, and lets the portal and the
// launcher hand their completions over from the frame loop. The portal's time-out runs on the
// engine's clock; the window's focus (engine::AppFocus, from the host) reaches `focus` at the start
// of each frame. Nothing reaches the desktop until a service is used.
class DesktopServices {
public:
    struct Options {
        std::filesystem::path data_folder; // the wallpaper files go to "wallpapers/" in it
        PermissionAnswer permission = PermissionAnswer::Granted;
        DesktopGallery::FolderSource pictures_folder = &UserDirs::pictures_folder;
        DesktopWallpaper::SessionSource session = &DesktopSession::from_environment;
    };

    explicit DesktopServices(Options options);
    DesktopServices(DesktopServices const&) = delete;
    DesktopServices& operator=(DesktopServices const&) = delete;

    void install(engine::Engine& engine);

    gfx::RenderTargets render_targets;
    NoticeBoard notices;
    InputFocus focus;
    DesktopDisplay display;
    DesktopPortal portal;
    ProcessLauncher launcher;
    SettingPermissionService permissions;
    DesktopWallpaper wallpaper;
    DesktopGallery gallery;
    DesktopLinkOpener links;
    OverlaySpinnerDialog spinners;
    ShareTargets share_targets;
    SheetShareService share;
    HostActivity activity;
    AndroidBridge bridge;
};

}
