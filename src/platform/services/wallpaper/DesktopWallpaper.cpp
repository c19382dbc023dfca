#include "platform/services/wallpaper/DesktopWallpaper.h"

#include "platform/core/Log.h"
#include "platform/gfx/Codec.h"
#include "platform/services/gallery/UserDirs.h"

#include <fcntl.h>
#include <unistd.h>

namespace lumora::services {

namespace {

std::string screen_words(WallpaperTarget target)
{
    switch (target) {
    case WallpaperTarget::System: return "the wallpaper";
    case WallpaperTarget::Lock: return "the lock screen";
    case WallpaperTarget::Unspecified: return "the wallpapers";
    }
    return "the wallpaper";
}

// What a set that worked changed, in the words of the notice.
std::string target_words(WallpaperTarget target)
{
    switch (target) {
    case WallpaperTarget::System: return "home screen";
    case WallpaperTarget::Lock: return "lock screen";
    case WallpaperTarget::Unspecified: return "home and lock screens";
    }
    return "home screen";
}

// The end of a failure notice: where the picture is, so the user can still set it by hand.
std::string picture_left_at(std::filesystem::path const& picture, std::string const& what_to_do)
{
    return "The picture is saved at " + UserDirs::shown(picture, true) + "; " + what_to_do + ".";
}

constexpr char const* by_hand = "set it from your desktop's settings";

}

struct DesktopWallpaper::Job {
    std::string what; // "background", "lockscreen", "both", "crop" or "chooser": the log's word and the file's kind
    WallpaperTarget target = WallpaperTarget::System;
    bool chooser = false;
    std::filesystem::path picture;
    std::weak_ptr<gfx::Texture const> source;
    WallpaperPlan plan;
    std::size_t next = 0;
    std::string way;
    // A lock-screen set followed at once by a home-screen set of the same picture (the "both"
    // action), and that home-screen set: a desktop whose lock screen shows the background gets
    // both screens from the second alone.
    std::weak_ptr<Job> background;
    bool lock_screen_too = false;
    bool unspans = false; // GNOME zooms a single picture again: an image spanned over all monitors is not shown now
};

DesktopWallpaper::DesktopWallpaper(std::filesystem::path folder, gfx::RenderTargets& targets, DesktopPortal& portal,
                                   ProcessLauncher& launcher, NoticeBoard& notices, SessionSource session)
    : m_files(std::move(folder))
    , m_targets(targets)
    , m_portal(portal)
    , m_launcher(launcher)
    , m_notices(notices)
    , m_session(std::move(session))
    , m_each_monitor(m_files, targets, launcher, notices, m_session)
{
}

std::optional<std::filesystem::path> DesktopWallpaper::write_picture(gfx::TextureRef const& texture,
                                                                     WallpaperTarget target, std::string const& what)
{
    if (!texture) {
        log_line("wallpaper " + what + ": file: no picture");
        return std::nullopt;
    }
    // Through a render target, so a texture whose pixels cannot be read directly works too.
    auto pixels = m_targets.read_back(*texture);
    auto png = pixels ? gfx::encode_png(*pixels)
                      : Result<std::vector<std::uint8_t>, gfx::CodecError>(gfx::CodecError::Empty);
    if (!png) {
        log_line("wallpaper " + what + ": file: cannot encode the picture");
        m_notices.show("Could not set " + screen_words(target) + ": the picture cannot be encoded");
        told(false);
        return std::nullopt;
    }
    auto written = m_files.write(what, *png);
    if (!written) {
        log_line("wallpaper " + what + ": file: " + written.error());
        m_notices.show("Could not set " + screen_words(target) + ": " + written.error());
        told(false);
        return std::nullopt;
    }
    return *written;
}

void DesktopWallpaper::set(gfx::TextureRef const& texture, std::optional<CropHint>, bool, WallpaperTarget target)
{
    // The crop hint and the backup flag have no desktop counterpart: the whole picture is set,
    // and the file stays in the app's own folder.
    start_set(texture, target, portal_name(target));
}

void DesktopWallpaper::set_cropped(gfx::TextureRef const& texture, std::optional<CropHint>, bool,
                                   WallpaperTarget target)
{
    start_set(texture, target, "crop");
}

void DesktopWallpaper::start_set(gfx::TextureRef const& texture, WallpaperTarget target, std::string const& what)
{
    auto job = std::make_shared<Job>();
    job->target = target;
    job->what = what;
    job->source = texture;
    auto picture = write_picture(texture, target, job->what);
    if (!picture)
        return;
    job->picture = *picture;
    auto lock = m_last_lock.lock();
    if (target == WallpaperTarget::System && lock && texture && lock->source.lock() == texture)
        lock->background = job;
    if (target == WallpaperTarget::Lock)
        m_last_lock = job;
    ask_portal(job);
}

void DesktopWallpaper::open_chooser(gfx::TextureRef const& texture, std::optional<CropHint>, bool, WallpaperTarget)
{
    auto job = std::make_shared<Job>();
    job->target = WallpaperTarget::Unspecified;
    job->chooser = true;
    job->what = "chooser";
    auto picture = write_picture(texture, WallpaperTarget::Unspecified, job->what);
    if (!picture)
        return;
    job->picture = *picture;
    ask_portal(job);
}

void DesktopWallpaper::ask_portal(std::shared_ptr<Job> const& job)
{
    int fd = ::open(job->picture.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        report(*job, "file", "cannot open " + job->picture.string(), "the picture file cannot be read");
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
                = !job->chooser && job->target != WallpaperTarget::Lock && m_session().kind() == DesktopKind::Gnome;
            report(*job, "portal", "ok", "");
            break;
        case PortalStatus::Missing:
            log_line("wallpaper " + job->what + ": portal: missing (" + outcome.detail + ")");
            fall_back(job);
            break;
        case PortalStatus::Cancelled: report(*job, "portal", "cancelled", "it was cancelled"); break;
        case PortalStatus::TimedOut: report(*job, "portal", "no answer", "the desktop did not answer"); break;
        case PortalStatus::Ended:
        case PortalStatus::Failed:
            report(*job, "portal", "failed (" + outcome.detail + ")", "the desktop refused (" + outcome.detail + ")");
            break;
        }
    });
    ::close(fd); // the bus keeps its own copy of the descriptor
}

std::string DesktopWallpaper::why_not(WallpaperTarget target, bool chooser) const
{
    if (m_portal.may_answer())
        return {};
    if (chooser)
        return "this desktop has no wallpaper chooser";
    return WallpaperCommands::plan(m_session().kind(), target, "wallpaper.png").unsupported;
}

void DesktopWallpaper::fall_back(std::shared_ptr<Job> const& job)
{
    DesktopKind kind = m_session().kind();
    job->way = to_string(kind);
    if (job->chooser) {
        report(*job, job->way, "not supported", "this desktop has no wallpaper chooser");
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
            // follows does both.
            background->lock_screen_too = true;
            m_files.not_taken(job->picture);
            log_line("wallpaper " + job->what + ": " + job->way + ": with the background (the lock screen shows it)");
            return;
        }
        report(*job, job->way, "not supported", job->plan.unsupported);
        return;
    }
    run_next(job);
}

void DesktopWallpaper::run_next(std::shared_ptr<Job> const& job)
{
    if (job->next >= job->plan.commands.size()) {
        report(*job, job->way, job->plan.partial.empty() ? "ok" : "ok (home screen only)", job->plan.partial);
        return;
    }
    auto const& command = job->plan.commands[job->next++];
    bool required = command.required;
    std::string program = command.argv.front();
    auto done = [this, job, required, program, alive = life_token()](ProcessResult const& result) {
        if (alive.expired())
            return;
        if (!result.ok() && required) {
            report(*job, job->way, "failed (" + program + ": " + result.describe() + ")",
                   program + " failed: " + result.describe());
            return;
        }
        if (!result.ok())
            log_line("wallpaper " + job->what + ": " + job->way + ": " + program + " (optional): " + result.describe());
        run_next(job);
    };
    if (auto started = m_launcher.run(command.argv, done); !started) {
        std::string const& why_not = started.error();
        if (required && !ProcessLauncher::find_program(program)) {
            log_line("wallpaper " + job->what + ": " + job->way + ": failed (" + why_not + ")");
            m_files.offered(job->picture);
            m_notices.show("No wallpaper tool found for this desktop. "
                           + picture_left_at(job->picture, "install " + program + " or " + by_hand));
            told(false);
            return;
        }
        if (required) {
            report(*job, job->way, "failed (" + why_not + ")", why_not);
            return;
        }
        log_line("wallpaper " + job->what + ": " + job->way + ": " + program + " (optional): " + why_not);
        run_next(job);
    }
}

void DesktopWallpaper::report(Job const& job, std::string const& way, std::string const& outcome,
                              std::string const& notice)
{
    log_line("wallpaper " + job.what + ": " + way + ": " + outcome);
    // The file the desktop shows stays; one it never took goes, so the folder is as it was,
    // unless the notice below leaves it to the user to set by hand.
    bool done = outcome.starts_with("ok");
    // A cancel was the user's own choice; anything else leaves them the picture to set by hand.
    bool offer = !done && outcome != "cancelled" && !job.picture.empty();
    if (done)
        m_files.taken(job.picture);
    else if (offer)
        m_files.offered(job.picture);
    else
        m_files.not_taken(job.picture);
    if (done && job.unspans)
        m_files.forget(EachMonitorWallpaper::spanned_kind);
    if (done) {
        if (!notice.empty())
            m_notices.show("Wallpaper set, but " + notice);
        else if (job.lock_screen_too)
            m_notices.show(
                "Wallpaper set for the home and lock screens (GNOME shows the desktop background on its lock screen)");
        else if (job.chooser)
            m_notices.show("Wallpaper set");
        else
            m_notices.show("Wallpaper set: " + target_words(job.target));
        told(true);
        return;
    }
    std::string failure = "Could not set " + screen_words(job.target) + ": " + notice;
    if (offer)
        failure += ". " + picture_left_at(job.picture, by_hand);
    m_notices.show(failure);
    told(false);
}

void DesktopWallpaper::query_monitors(MonitorsDone done) { m_each_monitor.query_monitors(std::move(done)); }

void DesktopWallpaper::set_each_monitor(std::vector<MonitorPicture> pictures, std::string const& note)
{
    m_each_monitor.set_each_monitor(std::move(pictures), note);
}

}
