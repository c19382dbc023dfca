// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <utility>

namespace lumora::services {

// Why a set did not happen: a kind, with the program and the cause it came with (a program's or
// the bus's own message, a write's description, the monitor). Worded by describe() for the
// notice and `lumora rotate`'s line.
struct WallpaperFault {
    enum class Kind {
        None,             // the set happened
        NoPicture,        // there was no picture to set
        NoPictures,       // an each-monitor set was given none
        NoPictureFor,     // detail: the monitor whose picture could not be read back
        NotEncoded,       // the picture could not be encoded
        NotWritten,       // detail: why the picture's file could not be written
        NotComposed,      // detail: why the monitors' pictures could not be put on one canvas
        NotReadable,      // the written picture could not be opened for the portal
        Cancelled,        // the user said no in the desktop's dialog
        NoAnswer,         // the portal did not answer in time
        DesktopRefused,   // detail: the portal's error
        StoredRefusal,    // a "no" to setting backgrounds that the portal keeps
        NoChooser,        // this desktop has no wallpaper chooser
        NotSupported,     // detail: what this desktop lacks
        NotInstalled,     // program: the desktop's tool that is not installed
        ProgramFailed,    // program, detail: how it failed
        NotStarted,       // detail: why the program could not be started
        NoTool,           // program: the each-monitor tool this desktop needs and lacks
        MonitorsNotKnown, // detail: why the monitors could not be listed
        MonitorsChanged,  // detail: how the monitors differ from the pictures made for them
        PlasmaRefused,    // detail: the bus's error for Plasma's script
        ToolRefused,      // detail: what the desktop's tool answered
    };

    WallpaperFault(Kind kind = Kind::None, std::string program = {}, std::string detail = {})
        : kind(kind)
        , program(std::move(program))
        , detail(std::move(detail))
    {
    }

    Kind kind;
    std::string program;
    std::string detail;
};

// The fault in words that end a sentence ("it was cancelled").
std::string describe(WallpaperFault const& fault);

}
