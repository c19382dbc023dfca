// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace lumora::services {

// What could not be read in a desktop's list of its monitors: whose list it was, the kind, and
// the monitor, line or display it was about. Worded by describe() where it is shown.
struct MonitorListError {
    enum class Lister { Sway, Plasma, Mutter, Randr };
    enum class Kind {
        NotJson,           // sway: the reply is not JSON
        NotAList,          // sway: not a list
        NotUnderstood,     // the reply is not in the shape the lister gives (sway, Mutter, Plasma's reply)
        Unnamed,           // an output or logical monitor that names no monitor
        NoPlace,           // sway: an output without a rect or scale
        BadSize,           // a size or mode that makes no sense
        BadPlace,          // Mutter: a place or scale that makes no sense
        NoSize,            // Plasma: a screen without a size; RandR: a monitor without a name or a size
        NoCurrentMode,     // Mutter
        UnknownMonitor,    // Mutter: a logical monitor of a monitor that is not listed
        LineNotUnderstood, // Plasma: a line of the listing script
        ListedTwice,       // Plasma
        NoMonitor,         // the list names none
        NoDisplay,         // RandR: the X display cannot be opened
        NoRandr,           // RandR: the X server has no RandR 1.5
    };
    Lister lister = Lister::Sway;
    Kind kind = Kind::NotUnderstood;
    std::string subject; // the monitor's name, the line or the display, where the kind is about one

    bool operator==(MonitorListError const&) const = default;
};

// "sway's output DP-1 has a size that makes no sense", "Mutter reports no monitor", ...
std::string describe(MonitorListError const& error);

}
