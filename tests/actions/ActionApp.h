// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

// The app in "Menu" against the harness's local server, with the picture actions' desktop
// services replaced by recording doubles (nothing reaches the desktop), and helpers to open a
// picture in the viewer. The spinner, the notice and the share sheet stay the app's own.

#include "actions/CropView.h"
#include "actions/EachMonitorChoice.h"
#include "app/GameManager.h"
#include "app_support/AppHarness.h"
#include "browse/PictureServer.h"
#include "browse/ResimOlay.h"
#include "platform/core/Log.h"
#include "platform/engine/Scene.h"
#include "platform/services/DesktopServices.h"
#include "support/services/RecordingGallery.h"
#include "support/services/RecordingShare.h"
#include "support/services/RecordingWallpaper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumora::testing {

using namespace pictures;

struct ActionApp {
    AppHarness app;
    services::testing::RecordingWallpaper wallpaper;
    services::testing::RecordingGallery gallery;
    services::testing::RecordingShare share;
    std::vector<std::string> order; // "save" and "set ..." as they happen

    // Starts the app with `count` pictures; the full-size pictures never arrive when `full_size`
    // is false, so the viewer keeps the thumbnail.
    explicit ActionApp(int count = 3, bool full_size = true, bool record_share = true)
    {
        app.serve_catalog("Menu", catalog_of(count));
        serve_pictures(app.server());
        if (!full_size) {
            app.server().on_prefix("GET", "/WallpaperPhotos/LumoraPhotos/PhoneOrginal/",
                                   [](StubHttpServer::Request const&) { return StubHttpServer::Reply::never(); });
        }
        serve_details(app.server());
        serve_likes(app.server());
        app.start("Menu");
        EXPECT_TRUE(app.settle());
        EXPECT_TRUE(settle_grid(app, manager().AnaResimlerListe));
        engine::Engine& e = app.engine();
        e.provide<services::WallpaperService>(wallpaper);
        e.provide<services::GalleryService>(gallery);
        if (record_share)
            e.provide<services::ShareService>(share);
        // The real services stay off the desktop even if something reached them.
        desktop().portal.set_bus_address("unix:path=/nonexistent/lumora-test-bus");
        gallery.on_save = [this] { order.push_back("save " + gallery.saves.back().file_name); };
    }

    GameManager& manager() { return app.manager(); }
    engine::TestHost& host() { return app.host(); }
    services::DesktopServices& desktop() { return app.platform().parts().desktop; }

    void permission(services::PermissionAnswer answer) { desktop().permissions.set_answer(answer); }

    // Taps the first tile; when `wait_full_size`, waits for the full-size picture too.
    void open_picture(bool wait_full_size = true)
    {
        ImageSelect& tile = tile_at(manager().AnaResimlerListe, 0);
        host().tap(tile.object());
        ASSERT_TRUE(manager().ResimDetayMenu->active());
        if (wait_full_size) {
            ASSERT_TRUE(host().run_until([&] { return !manager().OlayScript->routine_running("BuyukboyResmiIndir"); }));
        }
        Log::instance().clear();
    }

    gfx::TextureRef shown() { return manager().SelecetZoomImage->texture; }

    // The wallpaper panel through the viewer's button, then one of its buttons.
    void choose(char const* button)
    {
        host().tap("WallpaperButton");
        ASSERT_TRUE(manager().wallpaperUI->active());
        host().tap(button);
    }

    // Runs until the picture actions that fetch first (the picture for the screen, the original)
    // have done what they do.
    void finish_actions()
    {
        ASSERT_TRUE(host().run_until([&] {
            for (char const* routine :
                 { "OnceKaydetSonraBul", "OnceKaydetSonraBulLock", "OnceKaydetSonraBulIkisiBirden",
                   "OnceKaydetSonraBulKirpbutun", "ScreenshotAlVeKaydet" }) {
                if (manager().routine_running(routine))
                    return false;
            }
            CropView const* crop = CropView::of(manager());
            return crop && !crop->routine_running("CropViewForScreen") && !each_monitor_running();
        }));
    }

    // The "Each monitor" choice's routine is under way.
    bool each_monitor_running()
    {
        EachMonitorChoice const* each = EachMonitorChoice::of(manager());
        EXPECT_NE(each, nullptr) << "the scene has no Each monitor choice";
        return each && each->routine_running("EachMonitorWallpaper");
    }

    bool spinner_shown() { return host().scene().find_any("SpinnerOverlay")->active(); }
    std::string spinner_title()
    {
        auto const& showing = desktop().spinners.showing();
        return showing.empty() ? "" : showing.back().title;
    }

    std::vector<std::string> const& notices() { return desktop().notices.shown(); }

    // The log lines since the last clear that the actions write.
    std::vector<std::string> action_lines()
    {
        std::vector<std::string> lines;
        for (auto const& line : Log::instance().lines()) {
            if (line.starts_with("WRITE_EXTERNAL_STORAGE") || line.starts_with("İzin durumu")
                || line.starts_with("Paylaşma"))
                lines.push_back(line);
        }
        return lines;
    }
};

}
