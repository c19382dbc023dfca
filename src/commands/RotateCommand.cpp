#include "commands/RotateCommand.h"

#include "usecases/MonitorPictures.h"
#include "usecases/RotationInterval.h"
#include "usecases/RotationState.h"
#include "usecases/RotationTimer.h"
#include "usecases/AppPlatform.h"
#include "usecases/Identity.h"
#include "usecases/CacheUse.h"
#include "usecases/FavouritePins.h"
#include "usecases/FavouritesTransfer.h"
#include "usecases/ScriptRequest.h"
#include "platform/core/Log.h"
#include "usecases/Settings.h"
#include "platform/json/Document.h"
#include "platform/net/Address.h"
#include "platform/text/Casing.h"
#include "protocol/CatalogRecords.h"
#include "protocol/PicturePaths.h"
#include "protocol/Scripts.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lumora::host {

namespace {

using namespace std::chrono_literals;
using services::WallpaperTarget;

constexpr int exit_failed = 1;
constexpr int exit_bad_arguments = 2;

constexpr char const* usage
    = "usage: lumora rotate [--shuffle] [--from favourites|popular|keyword:WORD]\n"
      "                     [--target home|lock|both|each-monitor] [--set Phone|Tablet] [FLAGS...]\n"
      "       lumora rotate --every 1h|3h|daily|<N>h|<N>min [the same options] [FLAGS...]\n"
      "       lumora rotate --stop\n"
      "FLAGS are the app's own (lumora --help), for example --server URL or --data-dir DIR.";

// A picture of an identifier never changes: a copy in the cache is used without asking again.
constexpr std::chrono::seconds kept_picture_fresh { std::numeric_limits<std::int32_t>::max() };

enum class Source { Favourites, Popular, Keyword };

struct Arguments {
    bool shuffle = false;
    Source source = Source::Favourites;
    std::string keyword;
    WallpaperTarget target = WallpaperTarget::System;
    bool each_monitor = false;
    std::optional<protocol::Layout> set;
    std::optional<RotationInterval> every;
    bool stop = false;
    std::vector<std::string> own;  // this command's options, as given, for the timer's service
    std::vector<std::string> rest; // the app's flags
};

std::optional<WallpaperTarget> target_named(std::string_view word)
{
    if (word == "home")
        return WallpaperTarget::System;
    if (word == "lock")
        return WallpaperTarget::Lock;
    if (word == "both")
        return WallpaperTarget::Unspecified;
    return std::nullopt;
}

// argv[0] is "rotate". The reason when the arguments are wrong.
Result<Arguments, std::string> read_arguments(int argc, char** argv)
{
    Arguments a;
    auto value = [&](int& i) -> std::optional<std::string> {
        if (i + 1 >= argc)
            return std::nullopt;
        return std::string(argv[++i]);
    };
    for (int i = 1; i < argc; ++i) {
        std::string flag = argv[i];
        if (flag == "--shuffle") {
            a.shuffle = true;
            a.own.push_back(flag);
        } else if (flag == "--stop") {
            a.stop = true;
        } else if (flag == "--from" || flag == "--target" || flag == "--set" || flag == "--every") {
            auto word = value(i);
            if (!word)
                return flag + " needs a value";
            if (flag == "--from") {
                if (*word == "favourites")
                    a.source = Source::Favourites;
                else if (*word == "popular")
                    a.source = Source::Popular;
                else if (word->starts_with("keyword:") && word->size() > 8) {
                    a.source = Source::Keyword;
                    a.keyword = word->substr(8);
                } else
                    return "--from " + *word + ": not favourites, popular or keyword:WORD";
            } else if (flag == "--target") {
                if (*word == "each-monitor")
                    a.each_monitor = true;
                else if (auto target = target_named(*word))
                    a.target = *target;
                else
                    return "--target " + *word + ": not home, lock, both or each-monitor";
            } else if (flag == "--set") {
                if (*word == "Phone" || *word == "phone")
                    a.set = protocol::Layout::Phone;
                else if (*word == "Tablet" || *word == "tablet")
                    a.set = protocol::Layout::Tablet;
                else
                    return "--set " + *word + ": not Phone or Tablet";
            } else {
                a.every = RotationInterval::parse(*word);
                if (!a.every)
                    return "--every " + *word + ": not 1h, 3h, daily, <N>h or <N>min";
                continue;
            }
            a.own.push_back(flag);
            a.own.push_back(*word);
        } else {
            a.rest.push_back(flag);
        }
    }
    if (a.stop && a.every)
        return std::string("--every and --stop go one at a time");
    return a;
}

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

int run_timer_step(AppPlatform& platform, bool install, Arguments const& a)
{
    RotationTimer timer(RotationTimer::default_unit_folder(), platform.parts().desktop.launcher);
    std::optional<Result<Ok, std::string>> outcome;
    auto done = [&outcome](Result<Ok, std::string> result) { outcome = std::move(result); };
    if (install) {
        std::vector<std::string> command { RotationTimer::program_path(), "rotate" };
        command.insert(command.end(), a.own.begin(), a.own.end());
        command.insert(command.end(), a.rest.begin(), a.rest.end());
        timer.install(*a.every, command, done);
    } else {
        timer.remove(done);
    }
    if (!drive(
            platform, [&] { return !outcome.has_value(); }, 5min))
        return fail("Wallpaper rotation not changed: systemctl did not finish");
    if (!*outcome)
        return fail(std::string(install ? "Wallpaper rotation not turned on: " : "Wallpaper rotation not turned off: ")
                    + outcome->error());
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

Result<std::vector<Resimler>, std::string> fetch_catalog(AppPlatform& platform, protocol::Layout layout,
                                                         std::string const& why)
{
    std::string address
        = net::join_address(platform.settings().server, protocol::PicturePaths::catalog_address(identity_word, layout));
    auto request = finished(platform, platform.web().get_text(address));
    if (request->error() != net::WebError::None)
        return why + " needs the catalog server, and " + address + " cannot be fetched (" + request->error_text() + ")";
    auto parsed = json::Document::parse(request->text());
    if (!parsed || !parsed->root().is_array())
        return "The catalog " + address + " is not a JSON array";
    std::vector<Resimler> records;
    json::Value list = parsed->root();
    // The reading stops at the first bad element, as the app's does.
    for (std::size_t i = 0; i < list.size(); ++i) {
        auto record = protocol::read_catalog_record(list.at(i));
        if (!record && protocol::skips_only_its_element(record.error()))
            continue;
        if (!record)
            break;
        records.push_back(std::move(*record));
    }
    return records;
}

bool in_catalog(std::vector<Resimler> const& records, std::int32_t id)
{
    return std::any_of(records.begin(), records.end(), [id](Resimler const& r) { return r.ID == id; });
}

// The popular order, asked for as the popular grid asks: the catalog's size and the set's table.
Pictures popular_pictures(AppPlatform& platform, protocol::Layout layout)
{
    auto records = fetch_catalog(platform, layout, "The popular pictures");
    if (!records)
        return { {}, records.error() };
    std::string table
        = ScriptRequest::table_for_view(identity_word, layout == protocol::Layout::Phone ? "PhoneFull" : "PhoneYatay");
    auto request = finished(platform,
                            ScriptRequest(protocol::scripts::popular, table)
                                .field(std::string(protocol::fields::count), static_cast<std::int64_t>(records->size()))
                                .send(platform.web(), platform.settings().server));
    if (request->error() != net::WebError::None)
        return { {},
                 "The popular pictures need the catalog server, which did not answer (" + request->error_text() + ")" };
    Pictures pictures;
    auto pieces = ScriptRequest::split_reply(request->text());
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
        auto id = ScriptRequest::parse_int32(pieces[i]);
        if (!id)
            return { {}, "The server's popular list is not a list of pictures" };
        // Pictures the catalog does not hold are passed over, as the popular grid does.
        if (in_catalog(*records, *id) && std::find(pictures.ids.begin(), pictures.ids.end(), *id) == pictures.ids.end())
            pictures.ids.push_back(*id);
    }
    if (pictures.ids.empty())
        pictures.failure = "The server lists no popular pictures";
    return pictures;
}

// The keyword's pictures by the search field's rule: the word with its first letter and then
// every word capitalised, matched exactly against each picture's three keywords; in the order the
// home grid shows them (highest identifier first).
Pictures keyword_pictures(AppPlatform& platform, protocol::Layout layout, std::string const& term)
{
    auto records = fetch_catalog(platform, layout, "The pictures of a keyword");
    if (!records)
        return { {}, records.error() };
    Pictures pictures;
    for (Resimler const& r : *records) {
        if (r.KeyA == term || r.KeyB == term || r.KeyC == term)
            pictures.ids.push_back(r.ID);
    }
    std::sort(pictures.ids.begin(), pictures.ids.end(), std::greater<> {});
    pictures.ids.erase(std::unique(pictures.ids.begin(), pictures.ids.end()), pictures.ids.end());
    if (pictures.ids.empty())
        pictures.failure = "No picture has the keyword \"" + term + "\"";
    return pictures;
}

Pictures favourite_pictures(AppPlatform& platform, protocol::Layout layout)
{
    Pictures pictures { read_favourites_file(favourites_file(platform.folders().data, layout)), {} };
    std::erase_if(pictures.ids, [](std::int32_t id) { return id <= 0; });
    if (pictures.ids.empty())
        pictures.failure = "No favourites in the " + std::string(protocol::set_word(layout))
            + " set to change the wallpaper to: like pictures in the app first";
    return pictures;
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
Fetched fetch_picture(AppPlatform& platform, protocol::Layout layout, std::int32_t id)
{
    std::string address = FavouritePins::picture_url(platform.settings().server, identity_word, layout,
                                                     protocol::PictureSize::Full, id);
    auto request = finished(platform, platform.web().get_texture_cached(address, gfx::Fit {}, kept_picture_fresh));
    if (request->texture())
        return { request->texture(), false, {} };
    if (request->http_error() && request->status() == 404)
        return { {}, true, {} };
    if (request->network_error())
        return { {},
                 false,
                 "Could not set the wallpaper: picture " + picture_number(id)
                     + " is not in the cache and the catalog server cannot be reached (" + request->error_text()
                     + ")" };
    return { {},
             false,
             "Could not set the wallpaper: picture " + picture_number(id) + " could not be downloaded ("
                 + request->error_text() + ")" };
}

std::string source_key(Arguments const& a, std::string const& term, protocol::Layout layout)
{
    std::string source = a.source == Source::Favourites ? "favourites"
        : a.source == Source::Popular                   ? "popular"
                                                        : "keyword:" + term;
    return source + " " + std::string(protocol::set_word(layout));
}

void pin_wallpaper(AppPlatform& platform, WallpaperTarget target, protocol::Layout layout, std::int32_t id)
{
    std::string address = FavouritePins::picture_url(platform.settings().server, identity_word, layout,
                                                     protocol::PictureSize::Full, id);
    if (target != WallpaperTarget::Lock)
        platform.parts().cache.set_pinned("wallpaper-home", { address });
    if (target != WallpaperTarget::System)
        platform.parts().cache.set_pinned("wallpaper-lock", { address });
}

// What a set on each monitor takes: a picture per monitor, from the set of its shape, with the note
// the notice adds; or why not, in plain words, as the app's wallpaper panel says it.
struct EachMonitor {
    std::vector<services::MonitorPicture> pictures;
    std::string note;
    std::vector<std::string> addresses; // the pictures used, to keep in the disk cache
};

constexpr char const* each_monitor_refused = "Could not set a picture on each monitor";

Result<EachMonitor, std::string> monitor_pictures(AppPlatform& platform, std::int32_t id)
{
    auto& wallpaper = platform.parts().desktop.wallpaper;
    std::optional<Result<std::vector<services::Monitor>, std::string>> monitors;
    wallpaper.query_monitors(
        [&monitors](Result<std::vector<services::Monitor>, std::string> answer) { monitors = std::move(answer); });
    if (!drive(
            platform, [&] { return !monitors.has_value(); }, 2min))
        return std::string(each_monitor_refused) + ": the desktop did not say which monitors it has";
    if (!*monitors)
        return std::string(each_monitor_refused) + ": " + monitors->error();
    MonitorPictures plan(std::move(monitors->value()));
    EachMonitor each;
    while (auto fetch = plan.next_fetch()) {
        std::string address = FavouritePins::picture_url(platform.settings().server, identity_word, fetch->set,
                                                         protocol::PictureSize::Full, id);
        auto request = finished(platform, platform.web().get_texture_cached(address, fetch->fit, kept_picture_fresh));
        auto pixels = request->texture() ? platform.parts().desktop.render_targets.read_back(*request->texture())
                                         : Result<gfx::Image, gfx::TextureError>(gfx::TextureError::Empty);
        if (!pixels) {
            plan.missing(fetch->set,
                         request->network_error()       ? "no connection to the picture server"
                             : request->status() == 404 ? "not on the server"
                             : request->http_error()    ? "the server answered " + std::to_string(request->status())
                                                        : "not a picture");
            continue;
        }
        plan.add(fetch->set, std::move(*pixels));
        each.addresses.push_back(address);
    }
    auto cuts = plan.cut();
    if (!cuts)
        return std::string(each_monitor_refused) + ": " + cuts.error();
    if (cuts->empty())
        return std::string(each_monitor_refused) + ": the desktop named no monitor with a size";
    each.note = MonitorPictures::note(*cuts);
    for (auto& cut : *cuts)
        each.pictures.push_back(
            { cut.monitor, gfx::make_texture(std::move(cut.picture), true, "monitor " + cut.monitor.name) });
    return each;
}

int rotate_once(AppPlatform& platform, Arguments const& a)
{
    protocol::Layout layout = a.set.value_or(platform.settings().first_scene == "Yatay" ? protocol::Layout::Tablet
                                                                                        : protocol::Layout::Phone);
    std::string term = a.source == Source::Keyword ? text::title_case_en_us(text::upper_first(a.keyword)) : "";
    Pictures pictures = a.source == Source::Favourites ? favourite_pictures(platform, layout)
        : a.source == Source::Popular                  ? popular_pictures(platform, layout)
                                                       : keyword_pictures(platform, layout, term);
    if (!pictures.failure.empty())
        return fail(pictures.failure);

    std::filesystem::path state_file = RotationState::file_in(store::Folders::from_environment().state);
    RotationState state = RotationState::read(state_file);
    RotationPlace& place = state.place(source_key(a, term, layout));

    // A picture the server no longer has is passed over, once each.
    std::int32_t id = 0;
    gfx::TextureRef picture;
    for (std::size_t tried = 0; tried < pictures.ids.size() && !picture; ++tried) {
        id = a.shuffle ? place.next_shuffled(pictures.ids, platform.random()) : place.next_in_order(pictures.ids);
        Fetched fetched = fetch_picture(platform, layout, id);
        if (!fetched.failure.empty())
            return fail(fetched.failure);
        if (fetched.missing) {
            log_line("Wallpaper rotation: picture " + std::to_string(id) + " is not on the server; passed over");
            place.took(id, pictures.ids, a.shuffle);
            continue;
        }
        picture = fetched.texture;
    }
    if (!picture)
        return fail("Could not set the wallpaper: none of the pictures is on the server");

    auto& desktop = platform.parts().desktop;
    std::optional<services::WallpaperOutcome> outcome;
    auto done = [&outcome](services::WallpaperOutcome const& ended) { outcome = ended; };
    std::vector<std::string> each_monitor_addresses;
    if (a.each_monitor) {
        auto each = monitor_pictures(platform, id);
        if (!each)
            return fail(each.error());
        each_monitor_addresses = std::move(each->addresses);
        desktop.wallpaper.set_each_monitor(std::move(each->pictures), each->note, done);
    } else {
        desktop.wallpaper.set(picture, std::nullopt, false, a.target, done);
    }
    bool ended = drive(
        platform, [&] { return !outcome.has_value(); },
        std::chrono::seconds(static_cast<int>(desktop.portal.timeout_seconds())) + 60s);
    if (!ended || !outcome)
        return fail("Could not set the wallpaper: the desktop did not answer in time");
    std::string const line = services::notice_text(*outcome);
    if (!outcome->set())
        return fail(line);

    place.took(id, pictures.ids, a.shuffle);
    if (auto kept = state.write(state_file); !kept)
        log_line("Wallpaper rotation: where it stands is not kept: " + kept.error());
    if (a.each_monitor)
        platform.parts().cache.set_pinned("wallpaper-home", each_monitor_addresses);
    else
        pin_wallpaper(platform, a.target, layout, id);
    bool plain = !a.each_monitor && outcome->undone.empty() && !outcome->lock_screen_too;
    if (plain)
        std::cout << line << ": " << picture_number(id) << "\n";
    else
        std::cout << line << " (picture " << picture_number(id) << ")\n";
    return 0;
}

}

int run_rotate_command(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--help" || std::string_view(argv[i]) == "-h") {
            std::cout << usage << "\n";
            return 0;
        }
    }
    auto arguments = read_arguments(argc, argv);
    if (!arguments) {
        std::cerr << "lumora rotate: " << arguments.error() << "\n" << usage << "\n";
        return exit_bad_arguments;
    }
    std::vector<char*> rest { argv[0] };
    for (auto& flag : arguments->rest)
        rest.push_back(flag.data());
    auto parsed = parse_settings(static_cast<int>(rest.size()), rest.data(), default_settings_file());
    if (!parsed) {
        auto const& e = parsed.error();
        (e.help ? std::cout : std::cerr) << e.message << (e.message.ends_with('\n') ? "" : "\n");
        return e.exit_status();
    }
    // Standard output carries the one line of the outcome; the log goes to standard error after
    // it (a timer's journal gets both), and to the log file when one is named.
    Log::instance().set_echo(false);
    if (!parsed->log_file.empty() && !Log::instance().open_file(parsed->log_file)) {
        std::cerr << "lumora: cannot write the log file " << parsed->log_file << "\n";
        return exit_bad_arguments;
    }
    std::size_t const logged = Log::instance().written();
    int status = 0;
    {
        AppPlatform platform(*parsed);
        status = (arguments->every || arguments->stop)
            ? run_timer_step(platform, arguments->every.has_value(), *arguments)
            : rotate_once(platform, *arguments);
    }
    std::cout.flush();
    auto const& lines = Log::instance().lines();
    for (std::size_t n = std::max(logged, Log::instance().dropped()); n < Log::instance().written(); ++n)
        std::cerr << lines[n - Log::instance().dropped()] << "\n";
    return status;
}

}
