// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/services/wallpaper/DesktopWallpaper.h"

#include "platform/core/Log.h"
#include "platform/gfx/Codec.h"

#include <systemd/sd-bus.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

namespace lumora::services {

namespace {

constexpr char const* wallpaper_backend = "org.freedesktop.impl.portal.Wallpaper";

// Where a stored "no" is kept and how the user takes it back: the portal asks again once it is gone.
constexpr char const* change_refusal
    = "It is kept in the portal's permission store (table \"wallpaper\"); to be asked again, remove it: "
      "flatpak permission-remove wallpaper wallpaper";

std::string joined(std::vector<std::string> const& names)
{
    std::string out;
    for (auto const& name : names)
        out += (out.empty() ? "" : ", ") + name;
    return out;
}

// Whether the permission store's reply to Lookup (a{sas} permissions, v data) holds a "no" for a
// program outside a sandbox, whose app id the portal takes as "".
// GNOME's portal backend sets the desktop background whatever `set-on` asks (GNOME's lock screen
// shows that background): a set of the lock screen alone is not given to it, or the desktop would
// change while the user is told the lock screen did.
bool sets_the_background_whatever_the_target(std::string const& backend) { return backend == "gnome"; }

bool lock_screen_alone(WallpaperTarget target, bool chooser) { return !chooser && target == WallpaperTarget::Lock; }

bool holds_refusal(sd_bus_message* reply)
{
    if (!reply || sd_bus_message_enter_container(reply, 'a', "{sas}") < 0)
        return false;
    bool refused = false;
    while (sd_bus_message_enter_container(reply, 'e', "sas") > 0) {
        char const* app = nullptr;
        char** answers = nullptr;
        if (sd_bus_message_read_basic(reply, 's', &app) < 0 || sd_bus_message_read_strv(reply, &answers) < 0)
            break;
        bool host = app && *app == '\0';
        for (char** a = answers; a && *a; ++a) {
            if (host && std::string_view(*a) == "no")
                refused = true;
            std::free(*a);
        }
        std::free(static_cast<void*>(answers));
        if (sd_bus_message_exit_container(reply) < 0)
            break;
    }
    return refused;
}

}

struct DesktopWallpaper::Job {
    std::string what; // "background", "lockscreen", "both", "crop" or "chooser": the log's word and the file's kind
    WallpaperTarget target = WallpaperTarget::System;
    bool chooser = false;
    std::filesystem::path picture;
    std::weak_ptr<gfx::Texture const> source;
    DesktopSession session;
    WallpaperPlan plan;
    std::size_t next = 0;
    std::string way;
    WallpaperDone done;
    // A lock-screen set followed at once by a home-screen set of the same picture (the "both"
    // action), and that home-screen set: a desktop whose lock screen shows the background gets
    // both screens from the second alone.
    std::weak_ptr<Job> background;
    bool lock_screen_too = false;
    bool unspans = false; // GNOME zooms a single picture again: an image spanned over all monitors is not shown now
};

DesktopWallpaper::DesktopWallpaper(std::filesystem::path folder, gfx::RenderTargets& targets, DesktopPortal& portal,
                                   ProcessLauncher& launcher, NoticeBoard& notices, SessionSource session,
                                   BackendsSource backends)
    : m_files(std::move(folder))
    , m_targets(targets)
    , m_portal(portal)
    , m_launcher(launcher)
    , m_notices(notices)
    , m_session(std::move(session))
    , m_backends(std::move(backends))
    , m_each_monitor(m_files, targets, launcher, notices, m_session, portal)
{
}

std::optional<std::filesystem::path> DesktopWallpaper::write_picture(gfx::TextureRef const& texture, Job& job)
{
    if (!texture) {
        report(job, WallpaperEnd::Failed, "file", "no picture", { WallpaperFault::Kind::NoPicture });
        return std::nullopt;
    }
    // Through a render target, so a texture whose pixels cannot be read directly works too.
    auto pixels = m_targets.read_back(*texture);
    auto png = pixels ? gfx::encode_png(*pixels)
                      : Result<std::vector<std::uint8_t>, gfx::CodecError>(gfx::CodecError::Empty);
    if (!png) {
        report(job, WallpaperEnd::Failed, "file", "cannot encode the picture", { WallpaperFault::Kind::NotEncoded });
        return std::nullopt;
    }
    auto written = m_files.write(job.what, *png);
    if (!written) {
        report(job, WallpaperEnd::Failed, "file", describe(written.error()),
               { WallpaperFault::Kind::NotWritten, {}, describe(written.error()) });
        return std::nullopt;
    }
    return *written;
}

void DesktopWallpaper::set(gfx::TextureRef const& texture, std::optional<CropHint>, bool, WallpaperTarget target,
                           WallpaperDone done)
{
    // The crop hint and the backup flag have no desktop counterpart: the whole picture is set,
    // and the file stays in the app's own folder.
    auto job = std::make_shared<Job>();
    job->target = target;
    job->what = portal_name(target);
    job->done = std::move(done);
    start(job, texture);
}

void DesktopWallpaper::set_cropped(gfx::TextureRef const& texture, std::optional<CropHint>, bool,
                                   WallpaperTarget target, WallpaperDone done)
{
    auto job = std::make_shared<Job>();
    job->target = target;
    job->what = "crop";
    job->done = std::move(done);
    start(job, texture);
}

void DesktopWallpaper::open_chooser(gfx::TextureRef const& texture, std::optional<CropHint>, bool, WallpaperTarget,
                                    WallpaperDone done)
{
    auto job = std::make_shared<Job>();
    job->target = WallpaperTarget::Unspecified;
    job->chooser = true;
    job->what = "chooser";
    job->done = std::move(done);
    start(job, texture);
}

void DesktopWallpaper::start(std::shared_ptr<Job> const& job, gfx::TextureRef const& texture)
{
    job->source = texture;
    job->session = m_session();
    auto picture = write_picture(texture, *job);
    if (!picture)
        return;
    job->picture = *picture;
    auto lock = m_last_lock.lock();
    if (!job->chooser && job->target == WallpaperTarget::System && lock && texture && lock->source.lock() == texture)
        lock->background = job;
    if (!job->chooser && job->target == WallpaperTarget::Lock)
        m_last_lock = job;
    if (lock && lock->background.lock() == job)
        let_go(lock); // a lock-screen set held for its background: it has come

    PortalBackends backends = m_backends();
    if (auto backend = backends.serving(wallpaper_backend, job->session.current_desktop)) {
        if (!sets_the_background_whatever_the_target(*backend) || !lock_screen_alone(job->target, job->chooser)) {
            ask_portal(job);
            return;
        }
        // The home-screen set of a "both" follows at once: it is awaited until the next poll.
        log_line("wallpaper " + job->what + ": portal: not used (its backend " + *backend
                 + " sets the desktop background whatever the target)");
        m_held.push_back(job);
        return;
    }
    auto others = backends.offering(wallpaper_backend);
    log_line("wallpaper " + job->what + ": portal: not used ("
             + (others.empty() ? std::string("no Wallpaper backend is installed")
                               : "its Wallpaper backend " + joined(others) + " is not this desktop's")
             + ")");
    fall_back(job);
}

void DesktopWallpaper::ask_portal(std::shared_ptr<Job> const& job)
{
    int fd = ::open(job->picture.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        report(*job, WallpaperEnd::Failed, "file", "cannot open " + job->picture.string(),
               { WallpaperFault::Kind::NotReadable });
        return;
    }
    PortalCall call { "org.freedesktop.portal.Wallpaper", "SetWallpaperFile", { std::string(), UnixFd { fd } }, {} };
    call.options.emplace_back("show-preview", job->chooser);
    call.options.emplace_back("set-on", std::string(job->chooser ? "both" : portal_name(job->target)));
    m_portal.request(std::move(call), [this, job, alive = life_token()](PortalOutcome const& outcome) {
        if (alive.expired())
            return;
        switch (outcome.status) {
        case PortalStatus::Done:
            // GNOME's portal zooms the picture: an image spanned over the monitors is no longer shown.
            job->unspans
                = !job->chooser && job->target != WallpaperTarget::Lock && job->session.kind() == DesktopKind::Gnome;
            report(*job, WallpaperEnd::Set, "portal", "ok", {});
            break;
        case PortalStatus::Missing:
            log_line("wallpaper " + job->what + ": portal: missing (" + outcome.detail + ")");
            fall_back(job);
            break;
        case PortalStatus::Cancelled:
            report(*job, WallpaperEnd::Cancelled, "portal", "cancelled", { WallpaperFault::Kind::Cancelled });
            break;
        case PortalStatus::TimedOut:
            report(*job, WallpaperEnd::Failed, "portal", "no answer", { WallpaperFault::Kind::NoAnswer });
            break;
        case PortalStatus::Ended: ask_why_ended(job, outcome.detail); break;
        case PortalStatus::Failed:
            report(*job, WallpaperEnd::Failed, "portal", "failed (" + outcome.detail + ")",
                   { WallpaperFault::Kind::DesktopRefused, {}, outcome.detail });
            break;
        }
    });
    ::close(fd); // the bus keeps its own copy of the descriptor
}

void DesktopWallpaper::poll()
{
    m_each_monitor.poll();
    // A lock-screen set that no home-screen set joined is the lock screen alone.
    auto held = std::move(m_held);
    m_held.clear();
    for (auto const& job : held)
        fall_back(job);
}

void DesktopWallpaper::let_go(std::shared_ptr<Job> const& job)
{
    auto at = std::find(m_held.begin(), m_held.end(), job);
    if (at == m_held.end())
        return;
    m_held.erase(at);
    fall_back(job);
}

std::string DesktopWallpaper::why_not(WallpaperTarget target, bool chooser) const
{
    bool portal_takes_it = true;
    if (lock_screen_alone(target, chooser)) {
        auto backend = m_backends().serving(wallpaper_backend, m_session().current_desktop);
        portal_takes_it = !backend || !sets_the_background_whatever_the_target(*backend);
    }
    if (m_portal.may_answer() && portal_takes_it)
        return {};
    if (chooser)
        return "this desktop has no wallpaper chooser";
    return WallpaperCommands::plan(m_session().kind(), target, "wallpaper.png").unsupported;
}

// The portal ended the request without doing it. When that is a "no" the user once gave and the
// portal keeps, they are told so and where to change it; otherwise it is the desktop's refusal.
void DesktopWallpaper::ask_why_ended(std::shared_ptr<Job> const& job, std::string const& detail)
{
    BusMethod lookup { "org.freedesktop.impl.portal.PermissionStore",
                       "/org/freedesktop/impl/portal/PermissionStore",
                       "org.freedesktop.impl.portal.PermissionStore",
                       "Lookup",
                       { permission_table, permission_id } };
    m_portal.call(std::move(lookup),
                  [this, job, detail, alive = life_token()](sd_bus_message* reply, std::string const&) {
                      if (alive.expired())
                          return;
                      if (holds_refusal(reply)) {
                          report(*job, WallpaperEnd::Refused, "portal", "refused (a stored answer)",
                                 { WallpaperFault::Kind::StoredRefusal });
                          return;
                      }
                      report(*job, WallpaperEnd::Refused, "portal", "failed (" + detail + ")",
                             { WallpaperFault::Kind::DesktopRefused, {}, detail });
                  });
}

void DesktopWallpaper::fall_back(std::shared_ptr<Job> const& job)
{
    DesktopKind kind = job->session.kind();
    job->way = to_string(kind);
    if (job->chooser) {
        report(*job, WallpaperEnd::NotSupported, job->way, "not supported", { WallpaperFault::Kind::NoChooser });
        return;
    }
    job->plan = WallpaperCommands::plan(kind, job->target, job->picture);
    if (kind == DesktopKind::Gnome && job->plan.supported() && m_files.holds(EachMonitorWallpaper::spanned_kind)) {
        // A picture on each monitor left GNOME spanning one image over all of them: a single
        // picture would be stretched across the monitors, so it is zoomed again (GNOME's default).
        job->plan.commands.push_back(
            { { "gsettings", "set", "org.gnome.desktop.background", "picture-options", "'zoom'" }, false });
        job->unspans = true;
    }
    if (!job->plan.supported()) {
        auto background = job->background.lock();
        if (kind == DesktopKind::Gnome && job->target == WallpaperTarget::Lock && background) {
            // GNOME shows the desktop background on its lock screen: the home-screen set that
            // follows does both, and its outcome is this one's too.
            background->lock_screen_too = true;
            m_files.not_taken(job->picture);
            log_line("wallpaper " + job->what + ": " + job->way + ": with the background (the lock screen shows it)");
            if (job->done) {
                auto done = std::move(job->done);
                auto then = std::move(background->done);
                background->done = [done = std::move(done), then = std::move(then)](WallpaperOutcome const& outcome) {
                    done(outcome);
                    if (then)
                        then(outcome);
                };
            }
            return;
        }
        report(*job, WallpaperEnd::NotSupported, job->way, "not supported",
               { WallpaperFault::Kind::NotSupported, {}, job->plan.unsupported });
        return;
    }
    run_next(job);
}

void DesktopWallpaper::run_next(std::shared_ptr<Job> const& job)
{
    if (job->next >= job->plan.commands.size()) {
        report(*job, WallpaperEnd::Set, job->way, job->plan.partial.empty() ? "ok" : "ok (home screen only)", {});
        return;
    }
    auto const& command = job->plan.commands[job->next++];
    bool required = command.required;
    std::string program = command.argv.front();
    auto done = [this, job, required, program, alive = life_token()](ProcessResult const& result) {
        if (alive.expired())
            return;
        if (!result.ok() && required) {
            report(*job, WallpaperEnd::Failed, job->way, "failed (" + program + ": " + result.describe() + ")",
                   { WallpaperFault::Kind::ProgramFailed, program, result.describe() });
            return;
        }
        if (!result.ok())
            log_line("wallpaper " + job->what + ": " + job->way + ": " + program + " (optional): " + result.describe());
        run_next(job);
    };
    if (auto started = m_launcher.run(command.argv, done); !started) {
        std::string const why_not = describe(started.error());
        if (required && started.error().kind == LaunchError::Kind::NotFound) {
            report(*job, WallpaperEnd::NotSupported, job->way, "failed (" + why_not + ")",
                   { WallpaperFault::Kind::NotInstalled, program });
            return;
        }
        if (required) {
            report(*job, WallpaperEnd::Failed, job->way, "failed (" + why_not + ")",
                   { WallpaperFault::Kind::NotStarted, program, why_not });
            return;
        }
        log_line("wallpaper " + job->what + ": " + job->way + ": " + program + " (optional): " + why_not);
        run_next(job);
    }
}

void DesktopWallpaper::report(Job& job, WallpaperEnd end, std::string const& way, std::string const& logged,
                              WallpaperFault fault)
{
    log_line("wallpaper " + job.what + ": " + way + ": " + logged);
    WallpaperOutcome outcome;
    outcome.end = end;
    outcome.kind = job.chooser ? WallpaperOutcome::Kind::Chooser : WallpaperOutcome::Kind::Single;
    outcome.target = job.target;
    outcome.way = way;
    outcome.lock_screen_too = job.lock_screen_too;
    bool done = end == WallpaperEnd::Set;
    if (done)
        outcome.undone = job.plan.partial;
    else
        outcome.cause = std::move(fault);
    if (outcome.cause.kind == WallpaperFault::Kind::StoredRefusal)
        outcome.change_at = change_refusal;
    if (outcome.cause.kind == WallpaperFault::Kind::NotInstalled)
        outcome.missing_program = outcome.cause.program;

    // The file the desktop shows stays; one it never took goes, so the folder is as it was,
    // unless the notice leaves it to the user to set by hand. A cancel was the user's own choice;
    // anything else leaves them the picture.
    bool offer = !done && end != WallpaperEnd::Cancelled && !job.picture.empty();
    if (job.picture.empty())
        ; // nothing was written
    else if (done)
        m_files.taken(job.picture);
    else if (offer)
        m_files.offered(job.picture);
    else
        m_files.not_taken(job.picture);
    if (done && job.unspans)
        m_files.forget(EachMonitorWallpaper::spanned_kind);
    if (offer)
        outcome.left_at = job.picture;

    m_notices.show(notice_text(outcome));
    if (job.done)
        job.done(outcome);
}

void DesktopWallpaper::query_monitors(MonitorsDone done) { m_each_monitor.query_monitors(std::move(done)); }

void DesktopWallpaper::set_each_monitor(std::vector<MonitorPicture> pictures, std::string const& note,
                                        WallpaperDone done)
{
    m_each_monitor.set_each_monitor(std::move(pictures), note, std::move(done));
}

}
