// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/services/wallpaper/EachMonitorWallpaper.h"

#include "platform/core/BackgroundJob.h"
#include "platform/core/Log.h"
#include "platform/gfx/Codec.h"
#include "platform/services/wallpaper/PlasmaScreens.h"
#include "platform/services/wallpaper/SpannedPicture.h"

#include <algorithm>

namespace lumora::services {

namespace {

// Mutter lists every mode of every monitor, each with its scales: far more than a short reply.
constexpr std::size_t query_output_limit = std::size_t { 1 } << 20;

// Lists the monitors for the log as name, size and position, so two of them read "DP-1
// 2560x1440+0+0, HDMI-1 1920x1080+2560+0". An empty list gives an empty string.
std::string described(std::vector<Monitor> const& monitors)
{
    std::string out;
    for (auto const& m : monitors) {
        out += out.empty() ? "" : ", ";
        out += m.name + " " + std::to_string(m.width) + "x" + std::to_string(m.height) + "+" + std::to_string(m.x) + "+"
            + std::to_string(m.y);
    }
    return out;
}

}

// State of one set, shared by the callbacks that carry it from step to step. It stays alive as
// long as a pending callback or a Writing holds it.
struct EachMonitorWallpaper::Job {
    DesktopKind kind = DesktopKind::Unknown;
    std::string way;
    std::string note;
    WallpaperDone done;
    std::vector<EachMonitorStep> steps;
    // Index of the step to start next. run_next advances it before starting a step, so while a
    // step is under way, or has just failed, that step is steps[next - 1].
    std::size_t next = 0;
};

std::string EachMonitorWallpaper::file_kind(Monitor const& monitor)
{
    // Letters and digits as they are, every other byte as "_" and two hex digits: two names never
    // give one kind ("DP-1" is "DP_2D1", "DP_1" is "DP_5F1"), no kind holds a "-" to claim another's
    // numbered files, and "of-" keeps them apart from the spanning image's kind.
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string kind = "each-monitor-of-";
    for (unsigned char c : monitor.name) {
        // The byte is unsigned because isalnum is undefined for negative values, and the 0x80
        // bound keeps a locale from passing bytes of a UTF-8 name through as letters.
        if (std::isalnum(c) && c < 0x80)
            kind += static_cast<char>(c);
        else
            kind += { '_', digits[c >> 4], digits[c & 0xF] };
    }
    // An empty name ends in a lone "_". No other name can give that, since an escape's "_" is
    // always followed by two hex digits.
    return monitor.name.empty() ? kind + "_" : kind;
}

void EachMonitorWallpaper::query_monitors(WallpaperService::MonitorsDone done)
{
    ask(m_session().kind(), std::move(done));
}

// Gets the monitor list in one of three ways, tried in this order: a direct function, a bus call,
// a program whose output is read. Refusals and the direct function's answer reach done before this
// returns; the bus and program answers come through callbacks, which drop the answer without
// calling done if the service is gone by then.
void EachMonitorWallpaper::ask(DesktopKind kind, WallpaperService::MonitorsDone done)
{
    std::string way = to_string(kind);
    // Captures by reference, so it may only run inside this call. The callbacks below build their
    // own log lines from copies instead.
    auto refuse = [&](std::string const& outcome, MonitorsError reason) {
        log_line("wallpaper monitors: " + way + ": " + outcome);
        done(std::move(reason));
    };
    if (auto why_not = MonitorWays::unsupported(kind); !why_not.empty()) {
        MonitorsError unsupported { MonitorsError::Kind::NotSupported };
        unsupported.cause = why_not;
        refuse("not supported", std::move(unsupported));
        return;
    }
    MonitorQuery query = MonitorWays::query(kind);
    if (query.ask) {
        auto monitors = query.ask(m_session());
        if (!monitors) {
            MonitorsError not_listed { MonitorsError::Kind::NotListed, query.asked };
            not_listed.list = monitors.error();
            // NotListed is also reported with a plain text cause by the other two ways; the flag
            // marks that the reason here is the error in list.
            not_listed.listed = true;
            refuse("failed (" + describe(monitors.error()) + ")", std::move(not_listed));
            return;
        }
        log_line("wallpaper monitors: " + way + ": " + described(*monitors));
        done(*monitors);
        return;
    }
    if (query.method) {
        // The query is a local that is gone when the reply arrives, so the callback takes copies
        // of what it needs from it.
        std::string asked = query.asked;
        std::string caveat = query.caveat.empty() ? "" : " (" + query.caveat + ")";
        m_bus.call(*query.method,
                   [way, asked, caveat, read = query.read_reply, done, alive = life_token()](sd_bus_message* reply,
                                                                                             std::string const& error) {
                       // Checked before done is called, because done may itself reach into the
                       // service, as the one from set_each_monitor does.
                       if (alive.expired())
                           return;
                       if (!reply) {
                           log_line("wallpaper monitors: " + way + ": failed (" + error + ")");
                           MonitorsError not_listed { MonitorsError::Kind::NotListed, asked };
                           not_listed.cause = error;
                           done(std::move(not_listed));
                           return;
                       }
                       auto monitors = read(reply);
                       if (!monitors) {
                           log_line("wallpaper monitors: " + way + ": unreadable (" + describe(monitors.error()) + ")");
                           MonitorsError unreadable { MonitorsError::Kind::Unreadable, asked };
                           unreadable.list = monitors.error();
                           done(std::move(unreadable));
                           return;
                       }
                       log_line("wallpaper monitors: " + way + ": " + described(*monitors) + caveat);
                       done(*monitors);
                   });
        return;
    }
    // With neither a function nor a method, the query must name a program: front() on an empty
    // argv would be undefined.
    std::string program = query.argv.front();
    // Copies done instead of moving it, since refuse still needs it below if the program cannot be
    // started.
    auto answered = [way, program, query, done, alive = life_token()](ProcessResult const& result) {
        if (alive.expired())
            return;
        auto fail = [&](std::string const& outcome, MonitorsError reason) {
            log_line("wallpaper monitors: " + way + ": " + outcome);
            done(std::move(reason));
        };
        // Comes before the exit check and the parsing, so output cut at 1048576 bytes is told as
        // too long and a partial list is never read as the whole one.
        if (result.cut) {
            MonitorsError too_long { MonitorsError::Kind::TooLong, query.asked, program };
            fail("failed (" + program + ": more than " + std::to_string(query_output_limit) + " bytes)",
                 std::move(too_long));
            return;
        }
        if (!result.ok()) {
            MonitorsError not_listed { MonitorsError::Kind::NotListed, query.asked, program, result.describe() };
            fail("failed (" + program + ": " + result.describe() + ")", std::move(not_listed));
            return;
        }
        auto monitors = query.read(result.output);
        if (!monitors) {
            MonitorsError unreadable { MonitorsError::Kind::Unreadable, query.asked, program };
            unreadable.list = monitors.error();
            fail("unreadable (" + describe(monitors.error()) + ")", std::move(unreadable));
            return;
        }
        // The caveat goes to the log alone; the caller gets the bare list.
        log_line("wallpaper monitors: " + way + ": " + described(*monitors)
                 + (query.caveat.empty() ? "" : " (" + query.caveat + ")"));
        done(*monitors);
    };
    if (auto started = m_launcher.run(query.argv, answered, query_output_limit); !started) {
        // A missing program gets a kind of its own, so that the user can be told it is not
        // installed; other launch errors become NotAsked.
        MonitorsError not_asked { started.error().kind == LaunchError::Kind::NotFound
                                      ? MonitorsError::Kind::NotInstalled
                                      : MonitorsError::Kind::NotAsked,
                                  query.asked, program };
        not_asked.launch = started.error();
        refuse("failed (" + describe(started.error()) + ")", std::move(not_asked));
    }
}

// Where every set ends, whether through give_up or finish. It stamps the kind, target and way on
// the outcome, so callers fill in just the end and its details. The notice is shown before the
// completion runs, and the completion may be empty.
void EachMonitorWallpaper::tell(Job& job, WallpaperOutcome outcome)
{
    outcome.kind = WallpaperOutcome::Kind::EachMonitor;
    outcome.target = WallpaperTarget::System;
    outcome.way = job.way;
    m_notices.show(notice_text(outcome));
    if (job.done)
        job.done(outcome);
}

// Ends a set before any of its steps has run. It leaves the files alone, so a caller that has
// already written some must release them with not_taken; finish is the counterpart once steps are
// running.
void EachMonitorWallpaper::give_up(Job& job, WallpaperEnd end, std::string const& outcome, WallpaperFault reason)
{
    log_line("wallpaper each-monitor: " + job.way + ": " + outcome);
    WallpaperOutcome told;
    told.end = end;
    told.cause = std::move(reason);
    tell(job, std::move(told));
}

// Checks what can be refused at once, then puts the pictures in the current monitor order where
// the desktop's way goes by order, and passes them to write_and_set. Each path ends in one outcome
// through tell.
void EachMonitorWallpaper::set_each_monitor(std::vector<MonitorPicture> pictures, std::string const& note,
                                            WallpaperDone done)
{
    auto job = std::make_shared<Job>();
    job->kind = m_session().kind();
    job->way = to_string(job->kind);
    job->note = note;
    job->done = std::move(done);
    if (auto why_not = MonitorWays::unsupported(job->kind); !why_not.empty()) {
        give_up(*job, WallpaperEnd::NotSupported, "not supported", { WallpaperFault::Kind::NotSupported, {}, why_not });
        return;
    }
    if (pictures.empty()) {
        give_up(*job, WallpaperEnd::Failed, "no pictures", { WallpaperFault::Kind::NoPictures });
        return;
    }
    // Where order does not matter, the monitors are not asked for again and the pictures go on as
    // given.
    if (!MonitorWays::by_order(job->kind)) {
        write_and_set(job, pictures);
        return;
    }
    // Captures this without a life token of its own: ask calls back either before it returns or
    // after checking its own token. A new way of asking must keep that check.
    ask(job->kind, [this, job, pictures = std::move(pictures)](Result<std::vector<Monitor>, MonitorsError> monitors) {
        if (!monitors) {
            give_up(*job, WallpaperEnd::Failed, "monitors not known",
                    { WallpaperFault::Kind::MonitorsNotKnown, {}, describe(monitors.error(), Wording::Clause) });
            return;
        }
        auto ordered = in_order(pictures, *monitors);
        if (!ordered) {
            give_up(*job, WallpaperEnd::Failed, "monitors changed",
                    { WallpaperFault::Kind::MonitorsChanged, {}, describe(ordered.error()) });
            return;
        }
        write_and_set(job, *ordered);
    });
}

std::string describe(EachMonitorWallpaper::OrderError const& error)
{
    if (error.kind == EachMonitorWallpaper::OrderError::Kind::MonitorWithoutPicture)
        return "the monitors changed since the pictures were made (" + error.monitor + " has none); try again";
    return "the monitors changed since the pictures were made (" + error.monitor + " is not connected now); try again";
}

// Puts the pictures in the order of the monitors, matched by name, and fails unless both sides
// name the same ones. Pictures for A and B with monitors listed as B, A come out as B, A. Should
// two pictures share a name, the first is used.
Result<std::vector<MonitorPicture>, EachMonitorWallpaper::OrderError> EachMonitorWallpaper::in_order(
    std::vector<MonitorPicture> const& pictures, std::vector<Monitor> const& monitors)
{
    std::vector<MonitorPicture> ordered;
    for (auto const& monitor : monitors) {
        auto it = std::find_if(pictures.begin(), pictures.end(),
                               [&](MonitorPicture const& p) { return p.monitor.name == monitor.name; });
        if (it == pictures.end())
            return OrderError { OrderError::Kind::MonitorWithoutPicture, monitor.name };
        // The entry keeps the monitor data the picture was made with; the fresh list gives just
        // the order.
        ordered.push_back(*it);
    }
    // The first loop cannot see a picture whose monitor is gone. With pictures for A and B and
    // only B connected, it ends with B alone, and this one reports A.
    for (auto const& picture : pictures) {
        auto it = std::find_if(monitors.begin(), monitors.end(),
                               [&](Monitor const& m) { return m.name == picture.monitor.name; });
        if (it == monitors.end())
            return OrderError { OrderError::Kind::MonitorGone, picture.monitor.name };
    }
    return ordered;
}

// One batch of files on its way to disk, kept in m_writing until poll finds its work done. The
// files line up with the pictures by index.
struct EachMonitorWallpaper::Writing {
    std::shared_ptr<Job> job;
    std::filesystem::path folder;
    std::vector<MonitorPicture> pictures;
    // Written by the worker, read once it is done.
    std::vector<Result<std::filesystem::path, NewFileError>> files;
    std::unique_ptr<BackgroundJob> work;
};

// Writes PNGs that are already encoded, off the calling thread. Every picture must have its png,
// which write_and_set has checked. The folder and pictures are copied here so the worker never
// touches m_files, whose records are updated later in written.
void EachMonitorWallpaper::write_in_background(std::shared_ptr<Job> const& job,
                                               std::vector<MonitorPicture> const& pictures)
{
    auto writing = std::make_shared<Writing>();
    writing->job = job;
    writing->folder = m_files.folder();
    writing->pictures = pictures;
    // The worker holds what it reads and writes; the service only looks at it once it is done.
    writing->work = std::make_unique<BackgroundJob>([w = writing.get(), keep = writing] {
        // Adds one result per picture, failures included, because written pairs files[i] with
        // pictures[i].
        for (auto const& picture : w->pictures)
            w->files.push_back(WallpaperFiles::write_file(w->folder, file_kind(picture.monitor), *picture.png));
    });
    m_writing.push_back(std::move(writing));
}

void EachMonitorWallpaper::poll()
{
    if (m_writing.empty())
        return;
    // Finished batches are taken out of m_writing before any is handled: handling one can run a
    // completion, which may start another set and add to m_writing. This list also keeps them
    // alive meanwhile.
    std::vector<std::shared_ptr<Writing>> done;
    std::erase_if(m_writing, [&](std::shared_ptr<Writing> const& w) {
        if (!w->work->done())
            return false;
        done.push_back(w);
        return true;
    });
    for (auto const& w : done)
        written(*w);
}

// Takes up a finished batch: records its files, then starts the steps. One failed file fails the
// whole set, so no monitor is changed unless every picture was written.
void EachMonitorWallpaper::written(Writing& writing)
{
    std::vector<MonitorFile> files;
    std::string failure;
    for (std::size_t i = 0; i < writing.files.size(); ++i) {
        if (!writing.files[i]) {
            failure = services::describe(writing.files[i].error());
            // Goes on after a failure so that the files which were written are still recorded and
            // can be released below. With several failures the last one is told.
            continue;
        }
        m_files.written(*writing.files[i], file_kind(writing.pictures[i].monitor));
        files.push_back({ writing.pictures[i].monitor, *writing.files[i] });
    }
    if (!failure.empty()) {
        for (auto const& f : files)
            m_files.not_taken(f.file);
        give_up(*writing.job, WallpaperEnd::Failed, "file: " + failure,
                { WallpaperFault::Kind::NotWritten, {}, failure });
        return;
    }
    writing.job->steps = MonitorWays::steps(writing.job->kind, files);
    run_next(writing.job);
}

// Takes one of two routes to files. If every picture has its png and the desktop takes a file per
// monitor, a worker writes them and poll carries on. Otherwise, and always for a spanning image,
// which is composed from pixels, the textures are read back, encoded and written within this call.
void EachMonitorWallpaper::write_and_set(std::shared_ptr<Job> const& job, std::vector<MonitorPicture> const& pictures)
{
    bool const encoded = std::all_of(pictures.begin(), pictures.end(), [](MonitorPicture const& p) { return p.png; });
    if (encoded && !MonitorWays::spans(job->kind)) {
        write_in_background(job, pictures);
        return;
    }
    std::vector<MonitorFile> written;
    auto undo = [&] {
        for (auto const& f : written)
            m_files.not_taken(f.file);
    };
    // On failure it has already told the outcome, so the caller just cleans up and returns; a
    // second give_up would run the completion twice.
    auto write = [&](Monitor const& monitor, std::string const& kind, gfx::Image const& image) {
        // Speed first: these pictures are large and written in the frame of the tap (a four
        // times faster encode for a file twice the size, see bench_platform's SpannedPicture).
        auto png = gfx::encode_png(image, gfx::PngEffort::Fast);
        if (!png) {
            give_up(*job, WallpaperEnd::Failed, "file: cannot encode the picture",
                    { WallpaperFault::Kind::NotEncoded });
            return false;
        }
        auto file = m_files.write(kind, *png);
        if (!file) {
            std::string const why = services::describe(file.error());
            give_up(*job, WallpaperEnd::Failed, "file: " + why, { WallpaperFault::Kind::NotWritten, {}, why });
            return false;
        }
        written.push_back({ monitor, *file });
        return true;
    };

    std::vector<SpannedPicture::Part> parts;
    for (auto const& [monitor, texture, png] : pictures) {
        // A missing texture becomes an error result, so it takes the same way out as a failed
        // read-back.
        auto pixels
            = texture ? m_targets.read_back(*texture) : Result<gfx::Image, gfx::TextureError>(gfx::TextureError::Empty);
        if (!pixels) {
            undo();
            give_up(*job, WallpaperEnd::Failed, "file: no picture for " + monitor.name,
                    { WallpaperFault::Kind::NoPictureFor, {}, monitor.name });
            return;
        }
        if (MonitorWays::spans(job->kind)) {
            parts.push_back({ monitor, std::move(*pixels) });
        } else if (!write(monitor, file_kind(monitor), *pixels)) {
            undo();
            return;
        }
    }
    if (MonitorWays::spans(job->kind)) {
        auto canvas = SpannedPicture::compose(parts);
        // No undo is needed from here on: when spanning, the loop above only gathers parts, so
        // nothing has been written yet.
        if (!canvas) {
            std::string const why = describe(canvas.error());
            give_up(*job, WallpaperEnd::Failed, "file: " + why, { WallpaperFault::Kind::NotComposed, {}, why });
            return;
        }
        if (canvas->scale < 1)
            log_line("wallpaper each-monitor: " + job->way + ": the layout is composed at "
                     + std::to_string(canvas->image.width) + "x" + std::to_string(canvas->image.height)
                     + ", smaller than its pixels");
        if (!write(Monitor { "spanned" }, spanned_kind, canvas->image))
            return;
    }
    job->steps = MonitorWays::steps(job->kind, written);
    run_next(job);
}

// Starts one step and returns; its callback calls this again, so steps run strictly one after
// another. Having none left, or none at all, ends the set as done. The steps must not change once
// this has begun, since callbacks find theirs by index.
void EachMonitorWallpaper::run_next(std::shared_ptr<Job> const& job)
{
    if (job->next >= job->steps.size()) {
        finish(*job, {}, {});
        return;
    }
    auto const& step = job->steps[job->next++];
    if (step.method) {
        std::string what = step.method->method;
        m_bus.call(*step.method,
                   [this, job, what, alive = life_token()](sd_bus_message* reply, std::string const& error) {
                       if (alive.expired())
                           return;
                       // Still the step this reply belongs to, as next moves only when run_next is
                       // called after it.
                       auto const& step = job->steps[job->next - 1];
                       if (!reply) {
                           finish(*job, what + ": " + error, { WallpaperFault::Kind::PlasmaRefused, {}, error });
                           return;
                       }
                       auto text = PlasmaScreens::printed(reply);
                       // A reply alone is not success, as the script can print a refusal. An
                       // answer without text counts as refused; text is accepted if the step has
                       // no check for it. Bus steps have no optional form, so a refusal ends the
                       // set.
                       std::string refused = !text ? std::string("Plasma's answer is not the text of a script")
                           : step.refused_printed  ? step.refused_printed(*text)
                                                   : std::string();
                       if (!refused.empty()) {
                           finish(*job, what + ": " + refused, { WallpaperFault::Kind::ToolRefused, {}, refused });
                           return;
                       }
                       run_next(job);
                   });
        return;
    }
    std::string program = step.argv.front();
    auto done = [this, job, program, alive = life_token()](ProcessResult const& result) {
        if (alive.expired())
            return;
        auto const& step = job->steps[job->next - 1];
        std::string refused = step.refused ? step.refused(result) : std::string();
        // For a required step the tool's own refusal text, if it gave one, explains more than the
        // exit status and is preferred.
        if (!result.ok() && step.required) {
            std::string why = refused.empty() ? result.describe() : refused;
            finish(*job, program + ": " + why, { WallpaperFault::Kind::ProgramFailed, program, why });
            return;
        }
        // Applies to optional steps too, and to a program that exited well: a recognised refusal
        // ends the set. Only a failed optional step without one gets past this, to be logged and
        // skipped.
        if (!refused.empty()) {
            finish(*job, program + ": " + refused, { WallpaperFault::Kind::ToolRefused, program, refused });
            return;
        }
        if (!result.ok())
            log_line("wallpaper each-monitor: " + job->way + ": " + program + " (optional): " + result.describe());
        run_next(job);
    };
    if (auto started = m_launcher.run(step.argv, done); !started) {
        std::string const why_not = describe(started.error());
        // An optional program that cannot be started is passed over, and the next step starts from
        // here because no callback will do it.
        if (!step.required) {
            log_line("wallpaper each-monitor: " + job->way + ": " + program + " (optional): " + why_not);
            run_next(job);
        } else if (started.error().kind == LaunchError::Kind::NotFound) {
            finish(*job, why_not, { WallpaperFault::Kind::NoTool, program });
        } else {
            finish(*job, why_not, { WallpaperFault::Kind::NotStarted, program, why_not });
        }
    }
}

// Ends a set whose steps have begun or are complete. An empty failure means success, so a failing
// caller must pass some text.
void EachMonitorWallpaper::finish(Job& job, std::string const& failure, WallpaperFault fault)
{
    // The steps that ran handed their pictures over; the rest stay for the user to set by hand.
    std::size_t handed = failure.empty() ? job.steps.size() : job.next - 1;
    std::vector<std::filesystem::path> pictures;
    for (std::size_t i = 0; i < job.steps.size(); ++i) {
        for (auto const& picture : job.steps[i].pictures) {
            if (i < handed)
                m_files.taken(picture);
            else
                m_files.offered(picture);
            // Several steps may name the same picture; it is listed once so that the count below
            // is of files.
            if (std::find(pictures.begin(), pictures.end(), picture) == pictures.end())
                pictures.push_back(picture);
        }
    }
    WallpaperOutcome outcome;
    if (failure.empty()) {
        log_line("wallpaper each-monitor: " + job.way + ": ok");
        outcome.end = WallpaperEnd::Set;
        outcome.note = job.note;
        tell(job, std::move(outcome));
        return;
    }
    log_line("wallpaper each-monitor: " + job.way + ": failed (" + failure + ")");
    outcome.end = WallpaperEnd::Failed;
    outcome.cause = std::move(fault);
    // A single file is pointed to by its path. With two files, or none, the user is sent to the
    // folder.
    outcome.left_several = pictures.size() != 1;
    outcome.left_at = pictures.size() == 1 ? pictures.front() : m_files.folder();
    tell(job, std::move(outcome));
}

}
