// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/services/wallpaper/MutterDisplayState.h"

#include "platform/services/wallpaper/WallpaperCommands.h"

#include <systemd/sd-bus.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace lumora::services {

namespace {

// Reads a{sv}, handing each value's key to `member`, which reads the variant or leaves it; what
// it leaves is skipped. Negative: the reply is not in that shape.
int read_dict(sd_bus_message* m, std::function<int(char const* key)> const& member)
{
    // sd-bus reads a message with a cursor: what is entered must be read to its end and left
    // before the next element can be reached. Calls return a negative number on failure.
    int r = sd_bus_message_enter_container(m, 'a', "{sv}");
    if (r < 0)
        return r;
    // Entering returns 0 at the end of the array, which ends the loop normally; a negative result
    // ends it too and is returned below.
    while ((r = sd_bus_message_enter_container(m, 'e', "sv")) > 0) {
        char const* key = nullptr;
        if ((r = sd_bus_message_read_basic(m, 's', &key)) < 0)
            return r;
        // `member` either reads the whole variant and returns a positive number, or leaves the
        // cursor in front of it and returns 0. Reading part of it would break the steps that
        // follow.
        if ((r = member(key)) < 0)
            return r;
        // An entry cannot be left with its value unread, so an unwanted one is skipped first.
        if (r == 0 && (r = sd_bus_message_skip(m, "v")) < 0)
            return r;
        if ((r = sd_bus_message_exit_container(m)) < 0)
            return r;
    }
    if (r < 0)
        return r;
    return sd_bus_message_exit_container(m);
}

// A variant of one basic type, read when it holds that type; 0 (left for skipping) otherwise.
template<typename T>
int read_variant(sd_bus_message* m, char type, T& value)
{
    char const* contents = nullptr;
    // Peeking does not move the cursor. For type 'u', contents "u" is read, while "i" or "as"
    // returns 0 with the variant untouched, so read_dict() can still skip it.
    int r = sd_bus_message_peek_type(m, nullptr, &contents);
    if (r < 0 || !contents || contents[0] != type || contents[1] != '\0')
        return r < 0 ? r : 0;
    if ((r = sd_bus_message_enter_container(m, 'v', contents)) < 0
        || (r = sd_bus_message_read_basic(m, type, &value)) < 0 || (r = sd_bus_message_exit_container(m)) < 0)
        return r;
    return 1;
}

// Reads the inside of one mode; the caller enters and leaves the struct around it. The id, refresh
// rate and scales are read or skipped just to reach the properties, where "is-current" marks the
// mode in use.
int read_mode(sd_bus_message* m, MutterDisplayState::Mode& mode)
{
    char const* id = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;
    double refresh = 0;
    double preferred_scale = 0;
    int r = sd_bus_message_read(m, "siidd", &id, &width, &height, &refresh, &preferred_scale);
    if (r < 0 || (r = sd_bus_message_skip(m, "ad")) < 0)
        return r;
    mode.width = width;
    mode.height = height;
    return read_dict(m, [&](char const* key) {
        if (std::strcmp(key, "is-current") != 0)
            return 0;
        // sd-bus stores a D-Bus boolean in an int; handing it a bool would write past the
        // variable.
        int current = 0;
        int got = read_variant(m, 'b', current);
        mode.current = got > 0 && current;
        return got;
    });
}

// Reads the inside of one physical monitor: its identity, its modes and its properties. Of the
// four identifying strings the connector is kept, since logical monitors are matched to it by that
// name.
int read_physical(sd_bus_message* m, MutterDisplayState::Physical& monitor)
{
    char const *connector = nullptr, *vendor = nullptr, *product = nullptr, *serial = nullptr;
    int r = sd_bus_message_read(m, "(ssss)", &connector, &vendor, &product, &serial);
    if (r < 0 || (r = sd_bus_message_enter_container(m, 'a', "(siiddada{sv})")) < 0)
        return r;
    // The string sd-bus gives belongs to the message, so it is copied to outlive the reply.
    monitor.connector = connector ? connector : "";
    while ((r = sd_bus_message_enter_container(m, 'r', "siiddada{sv}")) > 0) {
        MutterDisplayState::Mode mode;
        if ((r = read_mode(m, mode)) < 0 || (r = sd_bus_message_exit_container(m)) < 0)
            return r;
        monitor.modes.push_back(mode);
    }
    if (r < 0 || (r = sd_bus_message_exit_container(m)) < 0)
        return r;
    return sd_bus_message_skip(m, "a{sv}");
}

// Reads the inside of one logical monitor, a place in the layout and the connectors shown there.
// The primary flag and the other identifying strings are read to move the cursor on and then
// dropped.
int read_logical(sd_bus_message* m, MutterDisplayState::Logical& logical)
{
    std::int32_t x = 0;
    std::int32_t y = 0;
    int primary = 0;
    int r = sd_bus_message_read(m, "iidub", &x, &y, &logical.scale, &logical.transform, &primary);
    if (r < 0 || (r = sd_bus_message_enter_container(m, 'a', "(ssss)")) < 0)
        return r;
    logical.x = x;
    logical.y = y;
    char const *connector = nullptr, *vendor = nullptr, *product = nullptr, *serial = nullptr;
    // Several connectors here mean mirrored monitors; placed() names the logical monitor after the
    // first.
    while ((r = sd_bus_message_read(m, "(ssss)", &connector, &vendor, &product, &serial)) > 0)
        logical.connectors.emplace_back(connector ? connector : "");
    if (r < 0 || (r = sd_bus_message_exit_container(m)) < 0)
        return r;
    return sd_bus_message_skip(m, "a{sv}");
}

// A logical monitor between placed() and monitors_of(): x, y, width and height are in the layout's
// units, own_width and own_height in the mode's pixels.
struct Placed {
    std::string name;
    int x = 0;
    int y = 0;
    double width = 0;
    double height = 0;
    double scale = 1;
    int own_width = 0; // the current mode, turned
    int own_height = 0;
};

MonitorListError mutter_error(MonitorListError::Kind kind, std::string monitor = {})
{
    return { MonitorListError::Lister::Mutter, kind, std::move(monitor) };
}

// The current mode's width and height of the monitor whose connector is `name`.
Result<std::pair<int, int>, MonitorListError> current_mode(MutterDisplayState::State const& state,
                                                           std::string const& name)
{
    for (auto const& monitor : state.monitors) {
        if (monitor.connector != name)
            continue;
        for (auto const& mode : monitor.modes) {
            if (!mode.current)
                continue;
            if (mode.width <= 0 || mode.height <= 0 || mode.width > 65535 || mode.height > 65535)
                return mutter_error(MonitorListError::Kind::BadSize, name);
            return std::pair(mode.width, mode.height);
        }
        // The monitor is listed but has no mode in use, which is told apart from a connector that
        // is not listed at all.
        return mutter_error(MonitorListError::Kind::NoCurrentMode, name);
    }
    return mutter_error(MonitorListError::Kind::UnknownMonitor, name);
}

Result<Placed, MonitorListError> placed(MutterDisplayState::Logical const& logical,
                                        MutterDisplayState::State const& state, bool logical_layout)
{
    if (logical.connectors.empty())
        return mutter_error(MonitorListError::Kind::Unnamed);
    std::string const& name = logical.connectors.front();
    // Written as !(scale > 0) so that NaN is refused too; the scale is a divisor below.
    if (!(logical.scale > 0) || logical.scale > 16 || std::abs(logical.x) > 1'000'000
        || std::abs(logical.y) > 1'000'000)
        return mutter_error(MonitorListError::Kind::BadPlace, name);
    auto mode = current_mode(state, name);
    if (!mode)
        return mode.error();
    auto [width, height] = *mode;
    // Odd transforms are the quarter turns, flipped or not, so a 1920x1080 mode becomes 1080x1920.
    if (logical.transform % 2 == 1)
        std::swap(width, height);
    Placed out { name, logical.x, logical.y, double(width), double(height), logical.scale, width, height };
    // A logical layout measures a monitor in its mode's pixels divided by its scale: 3840x2160 at
    // scale 2 takes up 1920x1080.
    if (logical_layout) {
        out.width = std::round(width / logical.scale);
        out.height = std::round(height / logical.scale);
    }
    return out;
}

}

BusMethod MutterDisplayState::query()
{
    return { "org.gnome.Mutter.DisplayConfig",
             "/org/gnome/Mutter/DisplayConfig",
             "org.gnome.Mutter.DisplayConfig",
             "GetCurrentState",
             {} };
}

// Reads the reply in its fixed order: serial, monitors, logical monitors, properties. `r` carries
// the outcome through: once it is negative the later steps are skipped, and the one check at the
// end turns it into an error, dropping whatever was gathered. An array that ends normally leaves
// 0, which lets reading go on.
Result<MutterDisplayState::State, MonitorListError> MutterDisplayState::read(sd_bus_message* reply)
{
    State state;
    std::uint32_t serial = 0;
    int r = sd_bus_message_read_basic(reply, 'u', &serial);
    if (r >= 0)
        r = sd_bus_message_enter_container(reply, 'a', "((ssss)a(siiddada{sv})a{sv})");
    while (r >= 0 && (r = sd_bus_message_enter_container(reply, 'r', "(ssss)a(siiddada{sv})a{sv}")) > 0) {
        Physical monitor;
        if ((r = read_physical(reply, monitor)) >= 0)
            r = sd_bus_message_exit_container(reply);
        state.monitors.push_back(std::move(monitor));
    }
    if (r >= 0)
        r = sd_bus_message_exit_container(reply);
    if (r >= 0)
        r = sd_bus_message_enter_container(reply, 'a', "(iiduba(ssss)a{sv})");
    while (r >= 0 && (r = sd_bus_message_enter_container(reply, 'r', "iiduba(ssss)a{sv}")) > 0) {
        Logical logical;
        if ((r = read_logical(reply, logical)) >= 0)
            r = sd_bus_message_exit_container(reply);
        state.logical.push_back(std::move(logical));
    }
    if (r >= 0)
        r = sd_bus_message_exit_container(reply);
    if (r >= 0)
        r = read_dict(reply, [&](char const* key) {
            // When the key is absent or its value is not a uint32, layout_mode keeps its initial
            // value.
            if (std::strcmp(key, "layout-mode") != 0)
                return 0;
            std::uint32_t mode = 0;
            int got = read_variant(reply, 'u', mode);
            if (got > 0)
                state.layout_mode = mode;
            return got;
        });
    if (r < 0)
        return mutter_error(MonitorListError::Kind::NotUnderstood);
    return state;
}

// Puts the monitors on one pixel grid for the spanning image. In a logical layout, positions and
// sizes are multiplied by the largest scale, so the densest monitor keeps about its own resolution
// and the others get a larger share of the image than their own pixels.
Result<std::vector<Monitor>, MonitorListError> MutterDisplayState::monitors_of(State const& state)
{
    // Any value but 2 is treated as a logical layout; with 2, places and sizes are already in
    // pixels and density stays 1.
    bool logical_layout = state.layout_mode != 2u;
    std::vector<Placed> places;
    // One monitor that cannot be placed fails the whole list, rather than leaving it out of the
    // image.
    for (auto const& one : state.logical) {
        auto place = placed(one, state, logical_layout);
        if (!place)
            return place.error();
        places.push_back(*place);
    }
    if (places.empty())
        return mutter_error(MonitorListError::Kind::NoMonitor);
    double density = 1;
    if (logical_layout) {
        for (auto const& p : places)
            density = std::max(density, p.scale);
    }
    std::vector<Monitor> out;
    for (auto const& p : places) {
        // Edges are rounded, not sizes, so neighbours that share an edge in the layout share it in
        // pixels, without a gap or overlap. At scale 1.5 a 2560 wide mode is 1707 units; its right
        // edge, 2560.5, rounds to 2561, and a neighbour at x = 1707 starts at 2561 too.
        auto edge = [density](double at) { return static_cast<int>(std::lround(at * density)); };
        int left = edge(p.x);
        int top = edge(p.y);
        Monitor m { p.name, left, top, edge(p.x + p.width) - left, edge(p.y + p.height) - top };
        // Beside a monitor at scale 2, a 1920x1080 one at scale 1 gets 3840x2160 here and keeps
        // 1920x1080 as its own size. Where both agree, the own size is left at 0, as Monitor
        // expects.
        if (m.width != p.own_width || m.height != p.own_height) {
            m.own_width = p.own_width;
            m.own_height = p.own_height;
        }
        out.push_back(m);
    }
    return out;
}

// MonitorWays::steps() takes these by index and treats the second as optional, so their number and
// order must stay. Light and dark style get the same picture.
std::vector<std::vector<std::string>> MutterDisplayState::set_commands(std::filesystem::path const& spanned_picture)
{
    // A GVariant text: a quoted string, safe since the address has no quotes.
    std::string value = "'" + WallpaperCommands::file_uri(spanned_picture) + "'";
    // gsettings parses each value as GVariant text, so the single quotes are part of the argument
    // and not shell quoting.
    return { { "gsettings", "set", "org.gnome.desktop.background", "picture-uri", value },
             { "gsettings", "set", "org.gnome.desktop.background", "picture-uri-dark", value },
             { "gsettings", "set", "org.gnome.desktop.background", "picture-options", "'spanned'" } };
}

}
