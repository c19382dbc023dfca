// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Handle.h"
#include "platform/gfx/RenderTargets.h"
#include "platform/services/links/ProcessLauncher.h"
#include "platform/services/overlays/NoticeBoard.h"
#include "platform/services/portal/DesktopPortal.h"
#include "platform/services/portal/DesktopSession.h"
#include "platform/services/portal/PortalBackends.h"
#include "platform/services/wallpaper/EachMonitorWallpaper.h"
#include "platform/services/wallpaper/WallpaperCommands.h"
#include "platform/services/wallpaper/WallpaperFiles.h"
#include "platform/services/wallpaper/WallpaperService.h"

#include <functional>
#include <memory>
#include <vector>

namespace lumora::services {

// Wallpapers on a Linux desktop. The picture is written as PNG into the data folder's
// "wallpapers/" (each kind of set, the crop view's and the chooser's included, in files of its own,
// see WallpaperFiles). Then, where the portal's Wallpaper backend is the running desktop's own
// (PortalBackends), it is handed to the desktop portal by descriptor ("set-on" background,
// lockscreen or both; the chooser with a preview); a set the user cancelled in the portal's dialog
// stays cancelled, and a refusal the portal gives from a stored "no" is told as such. Everywhere
// else, and where the portal or its interface is missing, the desktop's own program does it, chosen
// by the session (GNOME, KDE, sway, feh on a plain X11 session): a backend of another desktop would
// answer "done" and change nothing on screen. Every outcome is one log line,
// "wallpaper <target>: <way>: <outcome>", one notice made from it, and the completion's value. A
// picture on each monitor goes through the desktop's own ways alone (EachMonitorWallpaper).
class DesktopWallpaper final : public WallpaperService, public engine::Tracked {
public:
    using SessionSource = std::function<DesktopSession()>;
    using BackendsSource = std::function<PortalBackends()>;

    DesktopWallpaper(
        std::filesystem::path folder, gfx::RenderTargets& targets, DesktopPortal& portal, ProcessLauncher& launcher,
        NoticeBoard& notices, SessionSource session = &DesktopSession::from_environment,
        BackendsSource backends = [] { return PortalBackends(PortalBackends::from_environment()); });

    void set(gfx::TextureRef const& texture, std::optional<CropHint> crop, bool allow_backup, WallpaperTarget target,
             WallpaperDone done) override;
    void set_cropped(gfx::TextureRef const& texture, std::optional<CropHint> crop, bool allow_backup,
                     WallpaperTarget target, WallpaperDone done) override;
    void open_chooser(gfx::TextureRef const& texture, std::optional<CropHint> crop, bool allow_backup,
                      WallpaperTarget target, WallpaperDone done) override;
    // Known where no portal may answer, or where the portal would not be given the set: what the
    // desktop's own ways cannot do.
    std::string why_not(WallpaperTarget target, bool chooser) const override;
    void query_monitors(MonitorsDone done) override;
    void set_each_monitor(std::vector<MonitorPicture> pictures, std::string const& note, WallpaperDone done) override;

    WallpaperFiles const& files() const { return m_files; }
    // The frame loop's turn: what finished off the UI thread goes on.
    void poll();
    bool writing() const { return m_each_monitor.writing(); }

    // The portal's stored answers for setting backgrounds, and where a user changes them.
    static constexpr char const* permission_table = "wallpaper";
    static constexpr char const* permission_id = "wallpaper";

private:
    struct Job;

    void start(std::shared_ptr<Job> const&, gfx::TextureRef const&);
    std::optional<std::filesystem::path> write_picture(gfx::TextureRef const&, Job&);
    void ask_portal(std::shared_ptr<Job> const&);
    void ask_why_ended(std::shared_ptr<Job> const&, std::string const& detail);
    void fall_back(std::shared_ptr<Job> const&);
    void let_go(std::shared_ptr<Job> const&);
    void run_next(std::shared_ptr<Job> const&);
    void report(Job&, WallpaperEnd end, std::string const& way, std::string const& logged, WallpaperFault fault);

    WallpaperFiles m_files;
    gfx::RenderTargets& m_targets;
    DesktopPortal& m_portal;
    ProcessLauncher& m_launcher;
    NoticeBoard& m_notices;
    SessionSource m_session;
    BackendsSource m_backends;
    std::weak_ptr<Job> m_last_lock;           // the latest lock-screen set, while it is under way
    std::vector<std::shared_ptr<Job>> m_held; // lock-screen sets awaiting the home-screen set of a "both"
    EachMonitorWallpaper m_each_monitor;
};

}
