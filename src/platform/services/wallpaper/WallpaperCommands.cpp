// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/services/wallpaper/WallpaperCommands.h"

#include <cctype>
#include <cstdio>

namespace lumora::services {

namespace {

// Chooses the command lines that set one picture for a desktop kind and target. plan() gives
// either a reason and no commands or the commands to run, with a note when the lock screen stays
// as it was. file_uri() and quoted() put a path into the form the receiving program expects, and
// the Plasma and sway code uses them as well.
constexpr char const* no_lock_screen = "this desktop has no lock-screen wallpaper setting";

bool unreserved(unsigned char c) { return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/'; }

}

std::string WallpaperCommands::file_uri(std::filesystem::path const& path)
{
    std::string out = "file://";
    // Taken as unsigned char because isalnum must not get a negative value and %02X must print two
    // digits. A space becomes %20, and the buffer holds just the percent sign, two digits and the
    // end mark.
    for (unsigned char c : path.string()) {
        if (unreserved(c)) {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

std::string WallpaperCommands::quoted(std::string const& text)
{
    std::string out = "\"";
    for (char c : text) {
        // The backslash is escaped as well as the quote; otherwise a text ending in one would
        // swallow the closing quote.
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

WallpaperPlan WallpaperCommands::plan(DesktopKind kind, WallpaperTarget target, std::filesystem::path const& picture)
{
    WallpaperPlan plan;
    // Tested before the target, so an unknown desktop gets this reason even when only the lock
    // screen was asked for.
    if (kind == DesktopKind::Unknown) {
        plan.unsupported = "this desktop has no wallpaper setting that Lumora knows";
        return plan;
    }
    // Refused for GNOME too, where the only setting used here would also change the desktop
    // background.
    if (target == WallpaperTarget::Lock) {
        plan.unsupported = no_lock_screen;
        return plan;
    }
    std::string file = picture.string();
    switch (kind) {
    case DesktopKind::Gnome: {
        // GNOME shows the desktop background on its lock screen too, so "both" is this one set.
        // The value is a GVariant text: a quoted string, safe since the address has no quotes.
        std::string value = "'" + file_uri(picture) + "'";
        plan.commands.push_back({ { "gsettings", "set", "org.gnome.desktop.background", "picture-uri", value }, true });
        // Absent before GNOME 42: its failure does not fail the set.
        plan.commands.push_back(
            { { "gsettings", "set", "org.gnome.desktop.background", "picture-uri-dark", value }, false });
        // Returns before the partial note below, which would be untrue here because the lock
        // screen follows the background.
        return plan;
    }
    case DesktopKind::Kde: plan.commands.push_back({ { "plasma-apply-wallpaperimage", file }, true }); break;
    case DesktopKind::Sway:
        plan.commands.push_back({ { "swaymsg", "output", "*", "bg", quoted(file), "fill" }, true });
        break;
    case DesktopKind::PlainX11: plan.commands.push_back({ { "feh", "--bg-fill", file }, true }); break;
    case DesktopKind::Unknown: break;
    }
    // The commands still stand; the note only says what they leave out. A target that names the
    // desktop alone gets none.
    if (target == WallpaperTarget::Unspecified)
        plan.partial = std::string("the lock screen was not changed: ") + no_lock_screen;
    return plan;
}

}
