// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/services/wallpaper/PlasmaScreens.h"

#include "platform/json/Quoting.h"
#include "platform/services/wallpaper/WallpaperCommands.h"

#include <systemd/sd-bus.h>

#include <charconv>
#include <cmath>
#include <set>

namespace lumora::services {

namespace {

// Lists Plasma's screens and sets a picture on each by sending scripts to the shell and reading
// back what they print. For a listing, the message from query() is sent by the caller, printed()
// takes the text out of the reply, and parse() turns each line into a Monitor. For setting,
// set_step() bundles a generated script with a check of the count it prints. The screen number
// ties the two together: it becomes the monitor's name in parse() and the key under which the
// second script looks up its image. No state is kept between calls.
constexpr char const* list_script
    = "var ds = desktopsForActivity(currentActivity()); var out = \"\"; "
      "for (var i = 0; i < ds.length; ++i) { var d = ds[i]; if (d.screen < 0) continue; "
      "var g = screenGeometry(d.screen); "
      "out += d.screen + \" \" + g.x + \" \" + g.y + \" \" + g.width + \" \" + g.height + \"\\n\"; } "
      "print(out);";

BusMethod evaluate(std::string const& script)
{
    return { "org.kde.plasmashell", "/PlasmaShell", "org.kde.PlasmaShell", "evaluateScript", { script } };
}

std::vector<std::string> lines_of(std::string_view rest)
{
    std::vector<std::string> lines;
    while (!rest.empty()) {
        // A last line without a newline gives npos, and substr then takes all that is left. Empty
        // lines are dropped, so "0 0 0 1920 1080\n\n" is one line and the blank end of a print is
        // not read as a broken screen.
        auto end = rest.find('\n');
        if (end != 0)
            lines.emplace_back(rest.substr(0, end));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
    return lines;
}

std::optional<double> number(std::string_view word)
{
    double value = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    // The whole word must be a number, so "12px" is refused. from_chars also accepts "inf" and
    // "nan", hence the isfinite test, and the bound of a million keeps the later rounding to int
    // in range.
    if (ec != std::errc() || end != word.data() + word.size() || !std::isfinite(value) || std::abs(value) > 1e6)
        return std::nullopt;
    return value;
}

std::vector<std::string_view> words(std::string_view line)
{
    // The words are views into the line, so the line must outlive them. Runs of spaces count as
    // one separator because empty words are skipped.
    std::vector<std::string_view> out;
    while (!line.empty()) {
        auto space = line.find(' ');
        if (space != 0)
            out.push_back(line.substr(0, space));
        line.remove_prefix(space == std::string_view::npos ? line.size() : space + 1);
    }
    return out;
}

MonitorListError plasma_error(MonitorListError::Kind kind, std::string subject = {})
{
    return { MonitorListError::Lister::Plasma, kind, std::move(subject) };
}

Result<Monitor, MonitorListError> screen_line(std::string_view line)
{
    auto w = words(line);
    // Built before any check so that each refusal of the line's form carries the full line as its
    // subject.
    MonitorListError const bad = plasma_error(MonitorListError::Kind::LineNotUnderstood, std::string(line));
    if (w.size() != 5)
        return bad;
    // Read as an int, unlike the geometry, so "1.5" stops at the point and is refused. Starting at
    // -1 is harmless: the value is used only after the whole word was read.
    int screen = -1;
    auto [end, ec] = std::from_chars(w[0].data(), w[0].data() + w[0].size(), screen);
    if (ec != std::errc() || end != w[0].data() + w[0].size() || screen < 0)
        return bad;
    std::optional<double> values[4];
    for (int i = 0; i < 4; ++i) {
        values[i] = number(w[static_cast<std::size_t>(i) + 1]);
        if (!values[i])
            return bad;
    }
    // Geometry may come with fractions: 1706.67 becomes 1707. The size test has to follow the
    // rounding, since a width of 0.4 is positive but rounds to 0.
    auto whole = [](double v) { return static_cast<int>(std::lround(v)); };
    Monitor monitor { std::to_string(screen), whole(*values[0]), whole(*values[1]), whole(*values[2]),
                      whole(*values[3]) };
    if (monitor.width <= 0 || monitor.height <= 0)
        return plasma_error(MonitorListError::Kind::NoSize, monitor.name);
    return monitor;
}

}

std::optional<std::string> PlasmaScreens::printed(sd_bus_message* reply)
{
    char const* text = nullptr;
    if (!reply || sd_bus_message_read_basic(reply, 's', &text) < 0)
        return std::nullopt;
    // sd-bus gives a pointer into the message itself, so the text is copied to stay valid after
    // the message is released.
    return std::string(text ? text : "");
}

BusMethod PlasmaScreens::query() { return evaluate(list_script); }

Result<std::vector<Monitor>, MonitorListError> PlasmaScreens::parse(std::string_view printed)
{
    std::vector<Monitor> monitors;
    std::set<std::string> seen;
    for (auto const& line : lines_of(printed)) {
        auto monitor = screen_line(line);
        if (!monitor)
            return monitor.error();
        // Names must be unique because set_step() uses them as keys of one map. They were rebuilt
        // from the parsed number, so "0" and "00" count as the same screen.
        if (!seen.insert(monitor->name).second)
            return plasma_error(MonitorListError::Kind::ListedTwice, monitor->name);
        monitors.push_back(*monitor);
    }
    if (monitors.empty())
        return plasma_error(MonitorListError::Kind::NoMonitor);
    return monitors;
}

EachMonitorStep PlasmaScreens::set_step(std::vector<MonitorFile> const& files)
{
    std::string images;
    std::vector<std::filesystem::path> pictures;
    for (auto const& [monitor, file] : files) {
        images += images.empty() ? "" : ", ";
        json::append_quoted(images, monitor.name);
        images += ": ";
        json::append_quoted(images, WallpaperCommands::file_uri(file));
        pictures.push_back(file);
    }
    // Desktops whose screen is not a key of the map keep their wallpaper and are not counted. The
    // config group has to be chosen before writeConfig, which writes into the current group.
    std::string script = "var images = {" + images
        + "}; var ds = desktopsForActivity(currentActivity()); var done = 0; "
          "for (var i = 0; i < ds.length; ++i) { var d = ds[i]; var key = String(d.screen); "
          "if (!(key in images)) continue; d.wallpaperPlugin = \"org.kde.image\"; "
          "d.currentConfigGroup = [\"Wallpaper\", \"org.kde.image\", \"General\"]; "
          "d.writeConfig(\"Image\", images[key]); d.writeConfig(\"FillMode\", 2); ++done; } "
          "print(done);";
    std::size_t wanted = files.size();
    // An empty result means success. With three files and a printed "2" the text starts "Plasma
    // set 2 of the 3 screens"; output that is not exactly one line is reported as "none". The
    // count is captured by value because the check runs after this function has returned.
    auto refused = [wanted](std::string const& text) -> std::string {
        auto lines = lines_of(text);
        std::string count = lines.size() == 1 ? lines.front() : "none";
        if (count == std::to_string(wanted))
            return {};
        return "Plasma set " + count + " of the " + std::to_string(wanted)
            + " screens (the others are not connected or not on this activity)";
    };
    EachMonitorStep step;
    step.method = evaluate(script);
    step.pictures = pictures;
    step.refused_printed = refused;
    return step;
}

}
