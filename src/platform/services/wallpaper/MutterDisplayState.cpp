#include "platform/services/wallpaper/MutterDisplayState.h"

#include "platform/services/wallpaper/GVariantText.h"
#include "platform/services/wallpaper/WallpaperCommands.h"

#include <algorithm>
#include <cmath>

namespace lumora::services {

namespace {

using Value = GVariantText::Value;
using Kind = Value::Kind;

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

Value const* element(Value const* value, std::size_t index, Kind kind)
{
    Value const* item = value ? value->at(index) : nullptr;
    return item && item->is(kind) ? item : nullptr;
}

std::optional<std::string> connector(Value const* identity)
{
    auto const* name = element(identity, 0, Kind::String);
    return name ? std::optional<std::string>(name->text) : std::nullopt;
}

// The current mode's width and height of the monitor whose connector is `name`.
Result<std::pair<int, int>, std::string> current_mode(Value const& monitors, std::string const& name)
{
    for (auto const& monitor : monitors.items) {
        if (!monitor.is(Kind::Tuple) || connector(element(&monitor, 0, Kind::Tuple)) != name)
            continue;
        auto const* modes = element(&monitor, 1, Kind::Array);
        if (!modes)
            break;
        for (auto const& mode : modes->items) {
            auto const* properties = element(&mode, 6, Kind::Dict);
            auto const* current = properties ? properties->member("is-current") : nullptr;
            if (!current || current->flag() != true)
                continue;
            auto const* width = element(&mode, 1, Kind::Number);
            auto const* height = element(&mode, 2, Kind::Number);
            if (!width || !height || !width->integer() || !height->integer() || *width->integer() <= 0
                || *height->integer() <= 0 || *width->integer() > 65535 || *height->integer() > 65535)
                return "monitor " + name + " has a mode that makes no sense";
            return std::pair(static_cast<int>(*width->integer()), static_cast<int>(*height->integer()));
        }
        return "monitor " + name + " has no current mode";
    }
    return "monitor " + name + " is not among the monitors";
}

Result<Placed, std::string> placed(Value const& logical, Value const& monitors, bool logical_layout)
{
    auto const* x = element(&logical, 0, Kind::Number);
    auto const* y = element(&logical, 1, Kind::Number);
    auto const* scale = element(&logical, 2, Kind::Number);
    auto const* transform = element(&logical, 3, Kind::Number);
    auto const* identities = element(&logical, 5, Kind::Array);
    auto name = connector(identities ? element(identities, 0, Kind::Tuple) : nullptr);
    if (!x || !y || !scale || !transform || !name || !x->integer() || !y->integer() || !scale->number()
        || !transform->integer())
        return std::string("a logical monitor is not understood");
    double factor = *scale->number();
    if (!(factor > 0) || factor > 16 || std::abs(*x->integer()) > 1'000'000 || std::abs(*y->integer()) > 1'000'000)
        return "monitor " + *name + " has a place or scale that makes no sense";
    auto mode = current_mode(monitors, *name);
    if (!mode)
        return mode.error();
    auto [width, height] = *mode;
    if (*transform->integer() % 2 == 1)
        std::swap(width, height);
    Placed out { *name,
                 static_cast<int>(*x->integer()),
                 static_cast<int>(*y->integer()),
                 double(width),
                 double(height),
                 factor,
                 width,
                 height };
    if (logical_layout) {
        out.width = std::round(width / factor);
        out.height = std::round(height / factor);
    }
    return out;
}

}

std::vector<std::string> MutterDisplayState::query()
{
    return { "gdbus",
             "call",
             "--session",
             "--dest",
             "org.gnome.Mutter.DisplayConfig",
             "--object-path",
             "/org/gnome/Mutter/DisplayConfig",
             "--method",
             "org.gnome.Mutter.DisplayConfig.GetCurrentState" };
}

Result<std::vector<Monitor>, std::string> MutterDisplayState::parse(std::string_view reply)
{
    auto state = GVariantText::parse(reply);
    if (!state)
        return "Mutter's answer is not understood (" + state.error() + ")";
    auto const* monitors = element(&*state, 1, Kind::Array);
    auto const* logical = element(&*state, 2, Kind::Array);
    auto const* properties = element(&*state, 3, Kind::Dict);
    if (!state->is(Kind::Tuple) || state->size() != 4 || !monitors || !logical || !properties)
        return std::string("Mutter's display state is not in the shape Lumora knows");
    auto const* layout_mode = properties->member("layout-mode");
    bool logical_layout = !layout_mode || layout_mode->integer() != 2;

    std::vector<Placed> places;
    for (auto const& one : logical->items) {
        auto place = one.is(Kind::Tuple)
            ? placed(one, *monitors, logical_layout)
            : Result<Placed, std::string>(std::string("a logical monitor is not understood"));
        if (!place)
            return "Mutter's display state: " + place.error();
        places.push_back(*place);
    }
    if (places.empty())
        return std::string("Mutter reports no monitor");
    double density = 1;
    if (logical_layout) {
        for (auto const& p : places)
            density = std::max(density, p.scale);
    }
    std::vector<Monitor> out;
    for (auto const& p : places) {
        auto edge = [density](double at) { return static_cast<int>(std::lround(at * density)); };
        int left = edge(p.x);
        int top = edge(p.y);
        Monitor m { p.name, left, top, edge(p.x + p.width) - left, edge(p.y + p.height) - top };
        if (m.width != p.own_width || m.height != p.own_height) {
            m.own_width = p.own_width;
            m.own_height = p.own_height;
        }
        out.push_back(m);
    }
    return out;
}

std::vector<std::vector<std::string>> MutterDisplayState::set_commands(std::filesystem::path const& spanned_picture)
{
    // A GVariant text: a quoted string, safe since the address has no quotes.
    std::string value = "'" + WallpaperCommands::file_uri(spanned_picture) + "'";
    return { { "gsettings", "set", "org.gnome.desktop.background", "picture-uri", value },
             { "gsettings", "set", "org.gnome.desktop.background", "picture-uri-dark", value },
             { "gsettings", "set", "org.gnome.desktop.background", "picture-options", "'spanned'" } };
}

}
