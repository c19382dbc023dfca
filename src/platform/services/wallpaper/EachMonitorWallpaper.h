// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Handle.h"
#include "platform/gfx/RenderTargets.h"
#include "platform/services/links/ProcessLauncher.h"
#include "platform/services/overlays/NoticeBoard.h"
#include "platform/services/portal/DesktopPortal.h"
#include "platform/services/portal/DesktopSession.h"
#include "platform/services/wallpaper/MonitorWays.h"
#include "platform/services/wallpaper/WallpaperFiles.h"
#include "platform/services/wallpaper/WallpaperService.h"

#include <functional>
#include <vector>
#include <memory>

namespace lumora::services {

// A picture on each monitor, through the desktop's own programs (there is no portal for it): the
// monitors come from the desktop (MonitorWays has the program per desktop kind), and each picture
// is written into the wallpapers folder under a kind of its own, "each-monitor-<monitor>" (GNOME's
// one spanning image under "each-monitor-spanned"), so the file a monitor shows stays until a newer
// one for it was taken. Every set is one log line, "wallpaper each-monitor: <way>: <outcome>", and
// one notice; every query is one line "wallpaper monitors: <way>: ...".
class EachMonitorWallpaper final : public engine::Tracked {
public:
    // Why the pictures do not fit the monitors now: a monitor has none, or a picture's monitor is
    // gone (named).
    struct OrderError {
        enum class Kind { MonitorWithoutPicture, MonitorGone };
        Kind kind = Kind::MonitorGone;
        std::string monitor;
    };
    using SessionSource = std::function<DesktopSession()>;

    EachMonitorWallpaper(WallpaperFiles& files, gfx::RenderTargets& targets, ProcessLauncher& launcher,
                         NoticeBoard& notices, SessionSource session, DesktopPortal& bus)
        : m_files(files)
        , m_targets(targets)
        , m_launcher(launcher)
        , m_notices(notices)
        , m_session(std::move(session))
        , m_bus(bus)
    {
    }

    // The file kind of GNOME's one spanning image.
    static constexpr char const* spanned_kind = "each-monitor-spanned";

    void query_monitors(WallpaperService::MonitorsDone done);
    void set_each_monitor(std::vector<MonitorPicture> pictures, std::string const& note, WallpaperDone done);
    // Hands over the pictures written off the UI thread (the frame loop calls it).
    void poll();
    // Pictures are being written off the UI thread.
    bool writing() const { return !m_writing.empty(); }

    // The file kind of a monitor's picture: "each-monitor-of-" and its name, anything but letters
    // and digits escaped, so that no two monitors share a kind and none can claim another's files.
    static std::string file_kind(Monitor const& monitor);

private:
    struct Job;
    struct Writing;

    void ask(DesktopKind kind, WallpaperService::MonitorsDone done);
    // The pictures in the order of the monitors; why not when they do not fit.
    static Result<std::vector<MonitorPicture>, OrderError> in_order(std::vector<MonitorPicture> const& pictures,
                                                                    std::vector<Monitor> const& monitors);
    void write_and_set(std::shared_ptr<Job> const& job, std::vector<MonitorPicture> const& pictures);
    // Pictures the caller encoded already are written on a thread of their own (a 4K PNG takes
    // tens of milliseconds to reach the disk); poll() goes on with the set once they are.
    void write_in_background(std::shared_ptr<Job> const& job, std::vector<MonitorPicture> const& pictures);
    void written(Writing& writing);
    void run_next(std::shared_ptr<Job> const& job);
    void finish(Job& job, std::string const& failure, WallpaperFault fault);
    void give_up(Job& job, WallpaperEnd end, std::string const& outcome, WallpaperFault reason);
    void tell(Job& job, WallpaperOutcome outcome);

    WallpaperFiles& m_files;
    gfx::RenderTargets& m_targets;
    ProcessLauncher& m_launcher;
    NoticeBoard& m_notices;
    SessionSource m_session;
    DesktopPortal& m_bus;
    std::vector<std::shared_ptr<Writing>> m_writing;
};

// "the monitors changed since the pictures were made (DP-2 has none); try again"
std::string describe(EachMonitorWallpaper::OrderError const& error);

}
