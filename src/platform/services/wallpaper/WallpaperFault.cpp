// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/services/wallpaper/WallpaperFault.h"

namespace lumora::services {

// Turns a wallpaper fault into a phrase without a closing full stop. Some kinds have a fixed text,
// others build theirs around the program or the detail, so whoever creates such a fault must fill
// that field. Kind::None gives an empty string.
std::string describe(WallpaperFault const& fault)
{
    using Kind = WallpaperFault::Kind;
    switch (fault.kind) {
    case Kind::None: return {};
    case Kind::NoPicture: return "there is no picture to set";
    case Kind::NoPictures: return "there were no pictures to set";
    case Kind::NoPictureFor: return "there is no picture for " + fault.detail;
    case Kind::NotEncoded: return "the picture cannot be encoded";
    case Kind::NotReadable: return "the picture file cannot be read";
    case Kind::Cancelled: return "it was cancelled";
    case Kind::NoAnswer: return "the desktop did not answer";
    case Kind::DesktopRefused: return "the desktop refused (" + fault.detail + ")";
    case Kind::StoredRefusal: return "setting backgrounds was denied before, and the desktop portal keeps that answer";
    case Kind::NoChooser: return "this desktop has no wallpaper chooser";
    case Kind::NotInstalled: return fault.program + " is not installed";
    case Kind::ProgramFailed: return fault.program + " failed: " + fault.detail;
    case Kind::NoTool: return "no wallpaper tool found for this desktop (install " + fault.program + ")";
    case Kind::PlasmaRefused: return "Plasma refused: " + fault.detail;
    // For these kinds the detail is already the complete message and is passed on unchanged; left
    // empty, it would read like no fault at all.
    case Kind::NotWritten:
    case Kind::NotComposed:
    case Kind::NotSupported:
    case Kind::NotStarted:
    case Kind::MonitorsNotKnown:
    case Kind::MonitorsChanged:
    case Kind::ToolRefused: return fault.detail;
    }
    // Reached only by a value outside the enumeration. With no default in the switch, compilers
    // can warn when a new kind has no case.
    return fault.detail;
}

}
