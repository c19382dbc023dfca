#pragma once

#include "platform/engine/Handle.h"
#include "platform/gfx/RenderTargets.h"
#include "platform/services/portal/DesktopPortal.h"
#include "platform/services/portal/DesktopSession.h"
#include "platform/services/overlays/NoticeBoard.h"
#include "platform/services/links/ProcessLauncher.h"
#include "platform/services/wallpaper/EachMonitorWallpaper.h"
#include "platform/services/wallpaper/WallpaperCommands.h"
#include "platform/services/wallpaper/WallpaperFiles.h"
#include "platform/services/wallpaper/WallpaperService.h"

#include <functional>
#include <memory>

namespace lumora::services {

// Wallpapers on a Linux desktop. The picture is written as PNG into the data folder's
// "wallpapers/", then handed to the desktop portal's Wallpaper interface by descriptor ("set-on"
// background, lockscreen or both; the chooser with a preview; each kind of set, the crop view's and
// the chooser's included, in files of its own, see WallpaperFiles). Only when there is no portal or it
// lacks that interface does it fall back to the desktop's own program, chosen by the session
// (GNOME, KDE, sway, feh on a plain X11 session); a set the user cancelled in the portal's dialog
// stays cancelled. Every outcome is one log line, "wallpaper <target>: <way>: <outcome>", and one
// that is not "ok" is also a notice saying why. A picture on each monitor goes through the
// desktop's own programs alone (EachMonitorWallpaper).
class DesktopWallpaper final : public WallpaperService, public engine::Tracked {
public:
    using SessionSource = std::function<DesktopSession()>;

    DesktopWallpaper(std::filesystem::path folder, gfx::RenderTargets& targets, DesktopPortal& portal,
                     ProcessLauncher& launcher, NoticeBoard& notices,
                     SessionSource session = &DesktopSession::from_environment);

    void set(gfx::TextureRef const& texture, std::optional<CropHint> crop, bool allow_backup,
             WallpaperTarget target) override;
    void set_cropped(gfx::TextureRef const& texture, std::optional<CropHint> crop, bool allow_backup,
                     WallpaperTarget target) override;
    void open_chooser(gfx::TextureRef const& texture, std::optional<CropHint> crop, bool allow_backup,
                      WallpaperTarget target) override;
    // Known only where no portal may answer: what the desktop's own ways cannot do.
    std::string why_not(WallpaperTarget target, bool chooser) const override;
    void query_monitors(MonitorsDone done) override;
    void set_each_monitor(std::vector<MonitorPicture> pictures, std::string const& note) override;

    void on_outcome(WallpaperOutcome outcome)
    {
        m_outcome = outcome;
        m_each_monitor.on_outcome(std::move(outcome));
    }

    WallpaperFiles const& files() const { return m_files; }

private:
    struct Job;

    void start_set(gfx::TextureRef const&, WallpaperTarget, std::string const& what);
    std::optional<std::filesystem::path> write_picture(gfx::TextureRef const&, WallpaperTarget,
                                                       std::string const& what);
    void ask_portal(std::shared_ptr<Job> const&);
    void fall_back(std::shared_ptr<Job> const&);
    void run_next(std::shared_ptr<Job> const&);
    void report(Job const&, std::string const& way, std::string const& outcome, std::string const& notice);
    void told(bool set) const
    {
        if (m_outcome)
            m_outcome(set);
    }

    WallpaperFiles m_files;
    gfx::RenderTargets& m_targets;
    DesktopPortal& m_portal;
    ProcessLauncher& m_launcher;
    NoticeBoard& m_notices;
    SessionSource m_session;
    std::weak_ptr<Job> m_last_lock; // the latest lock-screen set, while it is under way
    EachMonitorWallpaper m_each_monitor;
    WallpaperOutcome m_outcome;
};

}
