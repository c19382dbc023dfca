// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/services/wallpaper/WallpaperOutcome.h"

#include "platform/services/gallery/UserDirs.h"

namespace lumora::services {

namespace {

// Words for a set that failed, made to follow "Could not set "; target_words() has the shorter
// ones for a set that worked.
std::string screen_words(WallpaperTarget target)
{
    switch (target) {
    case WallpaperTarget::System: return "the wallpaper";
    case WallpaperTarget::Lock: return "the lock screen";
    case WallpaperTarget::Unspecified: return "the wallpapers";
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
    // when a new target is not handled.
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

// The first case that holds decides the sentence, so the order of the checks matters.
std::string what_was_set(WallpaperOutcome const& o)
{
    if (o.kind == WallpaperOutcome::Kind::EachMonitor)
        return "Wallpaper set on each monitor";
    // Comes before the plain success texts, so that a partial set is not reported as a whole one.
    if (!o.undone.empty())
        return "Wallpaper set, but " + o.undone;
    if (o.lock_screen_too)
        return "Wallpaper set for the home and lock screens (GNOME shows the desktop background on its lock screen)";
    if (o.kind == WallpaperOutcome::Kind::Chooser)
        return "Wallpaper set";
    // Only a single set gets here, so the screen named is the one that was asked for.
    return "Wallpaper set: " + target_words(o.target);
}

std::string set_text(WallpaperOutcome const& o)
{
    std::string text = what_was_set(o);
    // With target System and a note N this gives "Wallpaper set: home screen: N".
    return o.note.empty() ? text : text + ": " + o.note;
}

}

char const* to_string(WallpaperEnd end)
{
    switch (end) {
    case WallpaperEnd::Set: return "set";
    case WallpaperEnd::NotSupported: return "not supported";
    case WallpaperEnd::Cancelled: return "cancelled";
    case WallpaperEnd::Refused: return "refused";
    case WallpaperEnd::Failed: return "failed";
    }
    return "failed";
}

std::string notice_text(WallpaperOutcome const& o)
{
    // A set that worked is worded without its cause, which only the failure texts below use.
    if (o.set())
        return set_text(o);
    bool each = o.kind == WallpaperOutcome::Kind::EachMonitor;
    std::string shown = o.left_at.empty() ? std::string() : UserDirs::shown(o.left_at, true);
    // This text replaces the cause with what to install. An each-monitor set goes on to the
    // general wording, where describe() explains the fault.
    if (!o.missing_program.empty() && !each)
        return "No wallpaper tool found for this desktop. The picture is saved at " + shown + "; install "
            + o.missing_program + " or set it from your desktop's settings.";
    std::string const cause = describe(o.cause);
    std::string text = each ? "Could not set a picture on each monitor: " + cause
                            : "Could not set " + screen_words(o.target) + ": " + cause;
    // Joined as a sentence of its own and without a closing full stop, because the endings below
    // start with one: "Could not set the wallpaper: cause. change_at. The picture is saved at
    // ...".
    if (!o.change_at.empty())
        text += ". " + o.change_at;
    // No file was left behind, so there is nothing to point the user to.
    if (shown.empty())
        return text;
    if (o.left_several)
        return text + ". The pictures are saved in " + shown + "; set them from your desktop's settings.";
    return text + ". The picture is saved at " + shown + "; set it from your desktop's settings.";
}

}
