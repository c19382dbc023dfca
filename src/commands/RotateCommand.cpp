// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "commands/RotateCommand.h"

#include "platform/core/Log.h"
#include "platform/store/Folders.h"
#include "usecases/AppPlatform.h"
#include "usecases/CatalogSource.h"
#include "usecases/FavouritesTransfer.h"
#include "usecases/Identity.h"
#include "usecases/MonitorPictureMaking.h"
#include "usecases/MonitorPictures.h"
#include "usecases/PictureFetch.h"
#include "usecases/PictureSources.h"
#include "usecases/PinGroups.h"
#include "usecases/ScreenPictures.h"
#include "usecases/RotationState.h"
#include "usecases/RotationTimer.h"
#include "usecases/Settings.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace lumora::commands {

namespace {

using namespace std::chrono_literals;

constexpr int exit_failed = 1;
constexpr int exit_bad_arguments = 2;

// Drives the platform's I/O until it has nothing under way: what the frame loop does in the app,
// without a window. Each poll waits for activity (a reply, a child's end), never sleeps blindly.
template<typename Busy>
bool drive(AppPlatform& platform, Busy busy, std::chrono::steady_clock::duration limit)
{
    auto& desktop = platform.parts().desktop;
    auto const until = std::chrono::steady_clock::now() + limit;
    while (busy()) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        platform.web().poll(platform.web().in_flight() > 0 ? 100ms : 0ms);
        desktop.portal.poll(desktop.launcher.running() == 0 && platform.web().in_flight() == 0 ? 100ms : 0ms);
        desktop.launcher.poll(desktop.launcher.running() > 0 ? 100ms : 0ms);
        desktop.wallpaper.poll();
    }
    return true;
}

net::WebRequestRef finished(AppPlatform& platform, net::WebRequestRef request)
{
    // The web client's own time-outs bound each request.
    drive(
        platform, [&] { return !request->done(); }, std::chrono::hours(24));
    return request;
}

int fail(std::string const& line)
{
    std::cout << line << "\n";
    return exit_failed;
}

// ---- Installing and removing the timer ----

int run_timer_step(AppPlatform& platform, RotateArguments const& a)
{
    bool const install = a.every.has_value();
    RotationTimer timer(RotationTimer::default_unit_folder(), platform.parts().desktop.launcher);
    std::optional<Result<Ok, RotationTimerError>> outcome;
    auto done = [&outcome](Result<Ok, RotationTimerError> result) { outcome = std::move(result); };
    if (install) {
        std::vector<std::string> command { RotationTimer::program_path() };
        auto line = a.request.command_line();
        command.insert(command.end(), line.begin(), line.end());
        timer.install(*a.every, command, done);
    } else {
        timer.remove(done);
    }
    if (!drive(
            platform, [&] { return !outcome.has_value(); }, 5min))
        return fail("Wallpaper rotation not changed: systemctl did not finish");
    if (!*outcome)
        return fail(std::string(install ? "Wallpaper rotation not turned on: " : "Wallpaper rotation not turned off: ")
                    + describe(outcome->error()));
    if (install)
        std::cout << "Wallpaper changes " << (a.every->daily ? "daily" : "every " + a.every->label()) << " ("
                  << timer.timer_file().string() << ")\n";
    else
        std::cout << "Wallpaper rotation is off\n";
    return 0;
}

// ---- The source's pictures ----

struct Pictures {
    std::vector<std::int32_t> ids;
    std::string failure; // set when there are none to take
};

Result<std::vector<Resimler>, CatalogError> catalog(AppPlatform& platform, protocol::Layout layout)
{
    return fetch_whole_catalog(platform.web(), platform.settings().server, identity_word, layout,
                               [&platform](net::WebRequestRef const& request) { finished(platform, request); });
}

// Why the catalog that `needed` it did not come, for the command's line.
std::string catalog_failure(AppPlatform& platform, protocol::Layout layout, std::string const& needed,
                            CatalogError const& error)
{
    std::string const address = catalog_address(platform.settings().server, identity_word, layout);
    if (error.kind == CatalogError::Kind::Unreachable)
        return needed + " needs the catalog server, and " + address + " cannot be fetched (" + describe(error) + ")";
    return "The catalog " + address + " is " + describe(error);
}

Pictures popular(AppPlatform& platform, protocol::Layout layout)
{
    auto records = catalog(platform, layout);
    if (!records)
        return { {}, catalog_failure(platform, layout, "The popular pictures", records.error()) };
    auto request = finished(platform,
                            popular_request(identity_word, layout, static_cast<std::int64_t>(records->size()))
                                .send(platform.web(), platform.settings().server));
    if (request->error() != net::WebError::None)
        return { {},
                 "The popular pictures need the catalog server, which did not answer (" + request->error_text() + ")" };
    auto listed = popular_pictures(request->text());
    if (!listed)
        return { {}, "The server's popular list is not a list of pictures" };
    // Pictures the catalog does not hold are passed over, as the popular grid does.
    auto ids = in_catalog_only(*listed, [&](std::int32_t id) {
        return std::any_of(records->begin(), records->end(), [id](Resimler const& r) { return r.ID == id; });
    });
    if (ids.empty())
        return { {}, "The server lists no popular pictures" };
    return { std::move(ids), {} };
}

Pictures keyword(AppPlatform& platform, protocol::Layout layout, std::string const& term)
{
    auto records = catalog(platform, layout);
    if (!records)
        return { {}, catalog_failure(platform, layout, "The pictures of a keyword", records.error()) };
    Pictures pictures { keyword_pictures(*records, term), {} };
    if (pictures.ids.empty())
        pictures.failure = "No picture has the keyword \"" + term + "\"";
    return pictures;
}

Pictures favourites(AppPlatform& platform, protocol::Layout layout)
{
    Pictures pictures { favourite_pictures(read_favourites_file(favourites_file(platform.folders().data, layout))),
                        {} };
    if (pictures.ids.empty())
        pictures.failure = "No favourites in the " + std::string(protocol::set_word(layout))
            + " set to change the wallpaper to: like pictures in the app first";
    return pictures;
}

Pictures pictures_of(AppPlatform& platform, PictureSource const& source, protocol::Layout layout)
{
    switch (source.kind) {
    case PictureSourceKind::Favourites: return favourites(platform, layout);
    case PictureSourceKind::Popular: return popular(platform, layout);
    case PictureSourceKind::Keyword: break;
    }
    return keyword(platform, layout, keyword_term(source.keyword));
}

// ---- One rotation ----

std::string picture_number(std::int32_t id)
{
    char text[16];
    std::snprintf(text, sizeof text, "%05d", static_cast<int>(id));
    return text;
}

struct Fetched {
    gfx::TextureRef texture;
    bool missing = false; // the server has no such picture: the rotation goes past it
    std::string failure;
};

// The full-size picture: the disk cache's copy when it holds one, else downloaded (and kept there).
Fetched fetch_for_wallpaper(AppPlatform& platform, protocol::Layout layout, std::int32_t id)
{
    std::string const address = full_picture_address(platform.settings().server, identity_word, layout, id);
    auto request = finished(platform, fetch_full_picture(platform.web(), address));
    switch (picture_problem(*request)) {
    case PictureProblem::None: return { request->texture(), false, {} };
    case PictureProblem::NotOnServer: return { {}, true, {} };
    case PictureProblem::NoConnection:
        return { {},
                 false,
                 "Could not set the wallpaper: picture " + picture_number(id)
                     + " is not in the cache and the catalog server cannot be reached (" + request->error_text()
                     + ")" };
    case PictureProblem::ServerRefused:
    case PictureProblem::NotAPicture: break;
    }
    return { {},
             false,
             "Could not set the wallpaper: picture " + picture_number(id) + " could not be downloaded ("
                 + request->error_text() + ")" };
}

// What a set on each monitor takes: a picture per monitor, from the set of its shape, with the note
// the notice adds; or why not, in plain words, as the app's wallpaper panel says it.
struct EachMonitor {
    std::vector<services::MonitorPicture> pictures;
    std::string note;
    std::vector<std::string> addresses; // the pictures used, to keep in the disk cache
};

constexpr char const* each_monitor_refused = "Could not set a picture on each monitor";

// The desktop gave no list of its monitors in time.
struct NoMonitorsAnswer { };

std::string describe(NoMonitorsAnswer) { return "the desktop did not say which monitors it has"; }

// Why the monitors are not known; and why no picture goes on each of them: that, or the pictures
// could not be made for them.
using MonitorsUnknown = std::variant<NoMonitorsAnswer, services::MonitorsError>;
using EachMonitorRefusal = std::variant<NoMonitorsAnswer, services::MonitorsError, MonitorPictureMaking::Refusal>;

std::string describe(EachMonitorRefusal const& refusal)
{
    return std::string(each_monitor_refused) + ": "
        + std::visit([](auto const& why) -> std::string { return describe(why); }, refusal);
}

// The desktop's monitors, or why they are not known.
Result<std::vector<services::Monitor>, MonitorsUnknown> desktop_monitors(AppPlatform& platform)
{
    auto& wallpaper = platform.parts().desktop.wallpaper;
    std::optional<Result<std::vector<services::Monitor>, services::MonitorsError>> monitors;
    wallpaper.query_monitors([&monitors](Result<std::vector<services::Monitor>, services::MonitorsError> answer) {
        monitors = std::move(answer);
    });
    if (!drive(
            platform, [&] { return !monitors.has_value(); }, 2min))
        return MonitorsUnknown(NoMonitorsAnswer {});
    if (!*monitors)
        return MonitorsUnknown(std::move(monitors->error()));
    return std::move(monitors->value());
}

// The server's picture of `id` at a monitor's pixels (kept in the disk cache like the set's), or
// none where the server has no such picture or the size is one it refuses.
net::WebRequestRef sized_picture(AppPlatform& platform, std::int32_t id, services::Monitor const& monitor)
{
    std::string address = ScreenPictures::sized_address(platform.settings().server, identity_word,
                                                        { monitor.width, monitor.height }, id);
    if (address.empty())
        return nullptr;
    auto request = finished(platform, fetch_full_picture(platform.web(), address));
    if (!request->texture())
        log_line("Wallpaper rotation: no " + std::to_string(monitor.width) + "x" + std::to_string(monitor.height)
                 + " picture " + std::to_string(id) + " for " + monitor.name + " (" + request->error_text() + ")");
    return request;
}

// Each monitor its own pixels from the server; the set pictures, cut to shape, for those the server
// has none for.
Result<EachMonitor, EachMonitorRefusal> monitor_pictures(AppPlatform& platform, std::int32_t id)
{
    auto monitors = desktop_monitors(platform);
    if (!monitors)
        return std::visit([](auto const& why) { return EachMonitorRefusal(why); }, monitors.error());
    MonitorPictureMaking making;
    making.monitors = *monitors;
    EachMonitor each;
    std::vector<services::Monitor> unsized;
    for (services::Monitor const& monitor : *monitors) {
        auto request = sized_picture(platform, id, monitor);
        making.sized.push_back(request ? request->texture() : nullptr);
        if (request && request->texture())
            each.addresses.push_back(request->url());
        else
            unsized.push_back(monitor);
    }
    auto plan = std::make_shared<MonitorPictures>(std::move(unsized));
    MonitorFetch fetch(*plan, &platform.web(), platform.settings().server, identity_word, id);
    while (auto request = fetch.next())
        fetch.finished(*finished(platform, request), platform.parts().desktop.render_targets);
    each.addresses.insert(each.addresses.end(), fetch.addresses().begin(), fetch.addresses().end());
    making.plan = plan;
    making.make();
    if (making.refused)
        return EachMonitorRefusal(*making.refused);
    each.note = std::move(making.note);
    each.pictures = std::move(making.pictures);
    return each;
}

int rotate_once(AppPlatform& platform, RotationRequest const& request)
{
    protocol::Layout const layout = request.layout(platform.settings());
    Pictures pictures = pictures_of(platform, request.source, layout);
    if (!pictures.failure.empty())
        return fail(pictures.failure);

    std::filesystem::path state_file = RotationState::file_in(store::Folders::from_environment().state);
    auto locked = RotationState::lock(state_file);
    if (!locked)
        return fail("Could not set the wallpaper: " + describe(locked.error()));
    RotationState state = RotationState::read(state_file);
    RotationPlace& place = state.place(request.place_key(layout));

    // A picture the server no longer has is passed over, once each.
    std::int32_t id = 0;
    gfx::TextureRef picture;
    for (std::size_t tried = 0; tried < pictures.ids.size() && !picture; ++tried) {
        id = request.shuffle ? place.next_shuffled(pictures.ids, platform.random()) : place.next_in_order(pictures.ids);
        Fetched fetched = fetch_for_wallpaper(platform, layout, id);
        if (!fetched.failure.empty())
            return fail(fetched.failure);
        if (fetched.missing) {
            log_line("Wallpaper rotation: picture " + std::to_string(id) + " is not on the server; passed over");
            place.took(id, pictures.ids, request.shuffle);
            continue;
        }
        picture = fetched.texture;
    }
    if (!picture)
        return fail("Could not set the wallpaper: none of the pictures is on the server");

    auto& desktop = platform.parts().desktop;
    std::optional<services::WallpaperOutcome> outcome;
    auto done = [&outcome](services::WallpaperOutcome const& ended) { outcome = ended; };
    std::vector<std::string> pinned;
    bool const each_monitor = request.target == RotationTarget::EachMonitor;
    std::string note; // a single picture shown larger than it is, told on the outcome's line
    if (each_monitor) {
        auto each = monitor_pictures(platform, id);
        if (!each)
            return fail(describe(each.error()));
        pinned = std::move(each->addresses);
        desktop.wallpaper.set_each_monitor(std::move(each->pictures), each->note, done);
    } else {
        pinned = { full_picture_address(platform.settings().server, identity_word, layout, id) };
        // The picture at the pixels of the first monitor the desktop names (its primary one).
        auto monitors = desktop_monitors(platform);
        if (monitors && !monitors->empty() && monitors->front().width > 0 && monitors->front().height > 0) {
            services::Monitor const& screen = monitors->front();
            if (auto sized = sized_picture(platform, id, screen); sized && sized->texture()) {
                picture = sized->texture();
                pinned = { sized->url() };
            }
            note = ScreenPictures::enlarged_note({ screen.width, screen.height }, picture->width(), picture->height());
        }
        desktop.wallpaper.set(picture, std::nullopt, false, request.wallpaper_target(), done);
    }
    bool ended = drive(
        platform, [&] { return !outcome.has_value(); },
        std::chrono::seconds(static_cast<int>(desktop.portal.timeout_seconds())) + 60s);
    if (!ended || !outcome)
        return fail("Could not set the wallpaper: the desktop did not answer in time");
    if (!each_monitor)
        outcome->note = note;
    std::string const line = services::notice_text(*outcome);
    if (!outcome->set())
        return fail(line);

    place.took(id, pictures.ids, request.shuffle);
    if (auto kept = state.write(state_file); !kept)
        log_line("Wallpaper rotation: where it stands is not kept: " + describe(kept.error()));
    for (PinGroup group : wallpaper_pins(request.wallpaper_target()))
        pin(platform.parts().cache, group, pinned);
    bool plain = !each_monitor && outcome->undone.empty() && !outcome->lock_screen_too && outcome->note.empty();
    if (plain)
        std::cout << line << ": " << picture_number(id) << "\n";
    else
        std::cout << line << " (picture " << picture_number(id) << ")\n";
    return 0;
}

}

int run_rotate_command(RotateArguments const& arguments, Settings const& settings)
{
    // Standard output carries the one line of the outcome; the log goes to standard error after
    // it (a timer's journal gets both), and to the log file when one is named.
    Log::instance().set_echo(false);
    if (!settings.log_file.empty() && !Log::instance().open_file(settings.log_file)) {
        std::cerr << "lumora: cannot write the log file " << settings.log_file << "\n";
        return exit_bad_arguments;
    }
    std::size_t const logged = Log::instance().written();
    int status = 0;
    {
        AppPlatform platform(settings);
        status = (arguments.every || arguments.stop) ? run_timer_step(platform, arguments)
                                                     : rotate_once(platform, arguments.request);
    }
    std::cout.flush();
    auto const& lines = Log::instance().lines();
    for (std::size_t n = std::max(logged, Log::instance().dropped()); n < Log::instance().written(); ++n)
        std::cerr << lines[n - Log::instance().dropped()] << "\n";
    return status;
}

}
