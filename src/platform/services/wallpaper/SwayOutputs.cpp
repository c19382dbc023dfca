// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/services/wallpaper/SwayOutputs.h"

#include "platform/json/Document.h"
#include "platform/services/wallpaper/WallpaperCommands.h"

#include <cmath>
#include <limits>

namespace lumora::services {

namespace {

// Reads sway's output list into monitors, builds the command that sets one output's picture, and
// finds the refusal in sway's reply. parse() walks the JSON array, passes over inactive outputs
// and hands the others to output_of(), which checks name, place and scale. One entry that cannot
// be read fails the whole list instead of being left out. The name found there is what
// set_command() later uses to address the output.
std::optional<int> whole(json::Value const& object, std::string_view name)
{
    auto member = object.member(name);
    return member ? member->int32() : std::nullopt;
}

MonitorListError sway_error(MonitorListError::Kind kind, std::string output = {})
{
    return { MonitorListError::Lister::Sway, kind, std::move(output) };
}

Result<Monitor, MonitorListError> output_of(json::Value const& output)
{
    auto name = output.member("name");
    auto rect = output.member("rect");
    auto scale = output.member("scale");
    // The name is checked first because the errors after it use it to say which output is meant.
    if (!name || !name->string() || name->string()->empty())
        return sway_error(MonitorListError::Kind::Unnamed);
    std::string label(*name->string());
    if (!rect || !rect->is_object() || !scale || !scale->number())
        return sway_error(MonitorListError::Kind::NoPlace, label);
    auto x = whole(*rect, "x");
    auto y = whole(*rect, "y");
    auto width = whole(*rect, "width");
    auto height = whole(*rect, "height");
    double factor = *scale->number();
    // Written as !(factor > 0) so that a NaN is refused too; factor <= 0 would let it through.
    if (!x || !y || !width || !height || *width <= 0 || *height <= 0 || !(factor > 0) || factor > 16)
        return sway_error(MonitorListError::Kind::BadSize, label);
    // Scaled, a size must still be a number of pixels (a wallpaper's own bound comes later).
    if (*width * factor > std::numeric_limits<int>::max() || *height * factor > std::numeric_limits<int>::max())
        return sway_error(MonitorListError::Kind::BadSize, label);
    // A rect of 1536 x 864 at scale 1.25 gives 1920 x 1080. Rounding matters for fractional
    // scales, where the logical size was itself rounded: 1463 at 1.75 is 2560.25 and becomes 2560.
    return Monitor { label, *x, *y, static_cast<int>(std::lround(*width * factor)),
                     static_cast<int>(std::lround(*height * factor)) };
}

}

std::vector<std::string> SwayOutputs::query() { return { "swaymsg", "-r", "-t", "get_outputs" }; }

Result<std::vector<Monitor>, MonitorListError> SwayOutputs::parse(std::string_view reply)
{
    auto document = json::Document::parse(reply);
    if (!document)
        return sway_error(MonitorListError::Kind::NotJson);
    auto root = document->root();
    if (!root.is_array())
        return sway_error(MonitorListError::Kind::NotAList);
    std::vector<Monitor> monitors;
    for (std::size_t i = 0; i < root.size(); ++i) {
        auto output = root.at(i);
        auto active = output.member("active");
        // A missing or non-boolean "active" is an error, not an inactive output, so a reply of
        // another shape is not mistaken for a desktop without monitors.
        if (!output.is_object() || !active || !active->boolean())
            return sway_error(MonitorListError::Kind::NotUnderstood);
        // Skipped before output_of(), so an inactive output without a usable rect or scale does
        // not fail the list.
        if (!*active->boolean())
            continue;
        auto monitor = output_of(output);
        if (!monitor)
            return monitor.error();
        monitors.push_back(*monitor);
    }
    // Reached with an empty array and also when every output is inactive.
    if (monitors.empty())
        return sway_error(MonitorListError::Kind::NoMonitor);
    return monitors;
}

std::vector<std::string> SwayOutputs::set_command(Monitor const& monitor, std::filesystem::path const& picture)
{
    return {
        "swaymsg", "output", WallpaperCommands::quoted(monitor.name), "bg", WallpaperCommands::quoted(picture.string()),
        "fill"
    };
}

std::string SwayOutputs::command_error(std::string_view reply)
{
    auto document = json::Document::parse(reply);
    if (!document || !document->root().is_array())
        return {};
    auto root = document->root();
    for (std::size_t i = 0; i < root.size(); ++i) {
        auto success = root.at(i).member("success");
        // Compares an optional with false: a missing or non-boolean value differs from false and
        // is passed over, so only an explicit "success": false counts as a refusal.
        if (!success || success->boolean() != false)
            continue;
        auto error = root.at(i).member("error");
        // The first refusal is the one reported, with a general text when sway gave no reason.
        return error && error->string() ? "sway refused: " + std::string(*error->string()) : "sway refused the command";
    }
    return {};
}

}
