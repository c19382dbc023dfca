// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/services/wallpaper/MonitorWays.h"

#include "platform/services/wallpaper/MutterDisplayState.h"
#include "platform/services/wallpaper/PlasmaScreens.h"
#include "platform/services/wallpaper/RandrMonitors.h"
#include "platform/services/wallpaper/SwayOutputs.h"

namespace lumora::services {

// Maps each desktop kind to how its monitors are listed and how its pictures are set.
// unsupported() says whether there is a way, query() describes the question and the reader of its
// answer, and steps() turns the written files into runs in the order they are to be made. Nothing
// is asked or run while these are built; the lambdas do their work when the caller invokes them.
// The three switches have to agree: a kind for which unsupported() returns an empty text needs a
// case in the other two, or it gets an empty query and no steps.
std::string MonitorWays::unsupported(DesktopKind kind)
{
    switch (kind) {
    case DesktopKind::Sway:
    case DesktopKind::PlainX11:
    case DesktopKind::Gnome:
    case DesktopKind::Kde: return {};
    case DesktopKind::Unknown: break;
    }
    return "this desktop has no per-monitor wallpaper setting that Lumora knows";
}

MonitorQuery MonitorWays::query(DesktopKind kind)
{
    switch (kind) {
    // Filled by position in MonitorQuery's member order: ask, method and read_reply stay empty, so
    // argv and read are what count. Moving a member there shifts these values.
    case DesktopKind::Sway: return { {}, {}, {}, SwayOutputs::query(), "sway", &SwayOutputs::parse, {} };
    case DesktopKind::PlainX11: {
        MonitorQuery query;
        // The display is taken from the session handed in when the question is asked, not when the
        // query is built.
        query.ask = [](DesktopSession const& session) { return RandrMonitors::ask(session.display); };
        query.asked = "the X server";
        return query;
    }
    case DesktopKind::Gnome: {
        MonitorQuery query;
        query.method = MutterDisplayState::query();
        query.read_reply = [](sd_bus_message* reply) -> Result<std::vector<Monitor>, MonitorListError> {
            auto state = MutterDisplayState::read(reply);
            // monitors_of() needs a state that was read whole, so a reading error is returned
            // first.
            if (!state)
                return state.error();
            return MutterDisplayState::monitors_of(*state);
        };
        query.asked = "GNOME";
        return query;
    }
    case DesktopKind::Kde: {
        MonitorQuery query;
        query.method = PlasmaScreens::query();
        query.read_reply = [](sd_bus_message* reply) -> Result<std::vector<Monitor>, MonitorListError> {
            auto text = PlasmaScreens::printed(reply);
            if (!text)
                return MonitorListError { MonitorListError::Lister::Plasma, MonitorListError::Kind::NotUnderstood, {} };
            return PlasmaScreens::parse(*text);
        };
        query.asked = "Plasma";
        query.caveat = "sizes in logical pixels: Plasma's scripts do not tell a screen's scale";
        return query;
    }
    case DesktopKind::Unknown: break;
    }
    return {};
}

std::vector<EachMonitorStep> MonitorWays::steps(DesktopKind kind, std::vector<MonitorFile> const& files)
{
    std::vector<EachMonitorStep> steps;
    switch (kind) {
    case DesktopKind::Sway:
        // One step per monitor, each handing over its own file: two monitors give two runs.
        for (auto const& [monitor, file] : files)
            steps.push_back({ SwayOutputs::set_command(monitor, file),
                              { file },
                              true,
                              [](ProcessResult const& result) { return SwayOutputs::command_error(result.output); },
                              {},
                              {} });
        break;
    case DesktopKind::PlainX11: {
        std::vector<std::filesystem::path> pictures;
        pictures.reserve(files.size());
        // The order of `files` has to survive, since the pictures are placed by order alone: the
        // first path goes to the first screen.
        for (auto const& f : files)
            pictures.push_back(f.file);
        steps.push_back({ RandrMonitors::set_command(pictures), pictures, true, {}, {}, {} });
        break;
    }
    case DesktopKind::Gnome: {
        // front() on an empty vector is undefined, so without a file there are no steps.
        if (files.empty())
            break;
        // The spanning image is the one file used. The three commands are taken by index, and the
        // picture is listed with the first step alone because the others hand over no further
        // file.
        auto commands = MutterDisplayState::set_commands(files.front().file);
        steps.push_back({ commands[0], { files.front().file }, true, {}, {}, {} });
        steps.push_back({ commands[1], {}, false, {}, {}, {} }); // absent before GNOME 42
        steps.push_back({ commands[2], {}, true, {}, {}, {} });
        break;
    }
    case DesktopKind::Kde: steps.push_back(PlasmaScreens::set_step(files)); break;
    case DesktopKind::Unknown: break;
    }
    return steps;
}

}
