// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/services/links/ProcessLauncher.h"
#include "platform/services/wallpaper/MonitorListError.h"

#include <string>

namespace lumora::services {

// Why the desktop's monitors are not known: the kind, who was asked ("sway", "GNOME", "the X
// server") and the cause as it came (the program and how it ended, the bus's message, the
// launcher's reason, or what could not be read in the list). Worded by describe() for the notice.
struct MonitorsError {
    enum class Kind {
        NotSupported, // the desktop has no per-monitor setting Lumora knows
        NotInstalled, // the program that lists them is not installed
        NotAsked,     // the program could not be started
        NotListed,    // the program or the bus call failed, or the desktop's interface refused
        TooLong,      // the program's answer is longer than Lumora reads
        Unreadable,   // the list could not be read
    };
    MonitorsError(Kind error_kind, std::string who = {}, std::string what = {}, std::string why = {})
        : kind(error_kind)
        , asked(std::move(who))
        , program(std::move(what))
        , cause(std::move(why))
    {
    }

    Kind kind = Kind::NotSupported;
    std::string asked;
    std::string program; // NotInstalled, NotListed (a program's), TooLong
    // NotListed: the program's end ("exit status 1: ...") or the bus's message; NotSupported: why
    // the desktop cannot (MonitorWays::unsupported()).
    std::string cause;
    LaunchError launch;    // NotAsked
    MonitorListError list; // Unreadable, and NotListed by an interface asked in this process
    bool listed = false;   // NotListed: the list's error is the cause
};

// "Sway did not list its monitors: swaymsg exit status 1: ...", "Could not read the monitors: ...",
// "Finding the monitors needs swaymsg, which is not installed", ...; as the end of another sentence
// ("Could not set a picture on each monitor: sway did not ...") its first word is not capitalised.
enum class Wording { Sentence, Clause };
std::string describe(MonitorsError const& error, Wording wording = Wording::Sentence);

}
