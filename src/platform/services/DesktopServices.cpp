// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/services/DesktopServices.h"

#include "platform/engine/AppFocus.h"
#include "platform/engine/Engine.h"

namespace lumora::services {

// Builds the desktop services once and connects them to the engine. Several hold references to
// others made here, so the members' declaration order matters: render targets, notices, portal and
// launcher are constructed before the wallpaper, gallery, links and sharing that receive them, and
// destroyed after them. install() then registers the services by type and gives the engine
// callbacks that capture this object, so it must live as long as the engine may call them.
DesktopServices::DesktopServices(Options options)
    : permissions(options.permission)
    , wallpaper(options.data_folder / "wallpapers", render_targets, portal, launcher, notices,
                std::move(options.session))
    , gallery(render_targets, notices, std::move(options.pictures_folder))
    , links(portal, launcher, &notices)
    , share_targets(portal, launcher)
    , share(focus, share_targets, notices)
    , activity(share)
    , bridge(activity)
{
}

void DesktopServices::install(engine::Engine& engine)
{
    engine.provide<gfx::RenderTargets>(render_targets);
    engine.provide<NoticeBoard>(notices);
    engine.provide<InputFocus>(focus);
    engine.provide<DesktopDisplay>(display);
    engine.provide<DesktopPortal>(portal);
    engine.provide<ProcessLauncher>(launcher);
    engine.provide<PermissionService>(permissions);
    engine.provide<WallpaperService>(wallpaper);
    engine.provide<GalleryService>(gallery);
    engine.provide<LinkOpener>(links);
    engine.provide<SpinnerDialog>(spinners);
    // The same object answers for both types, so a lookup by either one reaches the same spinners.
    engine.provide<OverlaySpinnerDialog>(spinners);
    engine.provide<ShareService>(share);
    engine.provide<SheetShareService>(share);
    engine.provide<HostActivity>(activity);
    engine.provide<AndroidBridge>(bridge);

    portal.set_clock([&engine] { return engine.time(); });
    // Looked up when called rather than here, so a clipboard provided after install() is still
    // found.
    share.set_clipboard_source([&engine] { return engine.find_service<Clipboard>(); });
    engine.add_poller([this](std::chrono::milliseconds wait) { portal.poll(wait); });
    engine.add_poller([this](std::chrono::milliseconds wait) { launcher.poll(wait); });
    engine.add_poller([this](std::chrono::milliseconds) { wallpaper.poll(); });
    engine.add_wait_source([this](WaitSet& set) {
        portal.watch(set);
        launcher.watch(set);
    });
    // The window's focus as the host reports it, read at the start of every frame (the host may
    // provide it after the services are installed).
    engine.add_poller([this, &engine](std::chrono::milliseconds) {
        // While no AppFocus is provided, the focus keeps its last value, which starts as true.
        if (auto* window = engine.find_service<engine::AppFocus>())
            focus.set_window_focus(window->focused());
    });
}

}
