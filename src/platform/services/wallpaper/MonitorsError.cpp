// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/services/wallpaper/MonitorsError.h"

#include <cctype>

namespace lumora::services {

namespace {

// The first word of Lumora's own words, as the start of a sentence or not ("sway", "the X server").
std::string lead(std::string text, Wording wording)
{
    // "sway" becomes "Sway" in a Sentence and stays "sway" in a Clause. toupper() is undefined for
    // negative values, which a plain char can hold, hence the cast to unsigned char.
    if (wording == Wording::Sentence && !text.empty())
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

}

std::string describe(MonitorsError const& error, Wording wording)
{
    switch (error.kind) {
    case MonitorsError::Kind::NotSupported: return lead(error.cause, wording);
    case MonitorsError::Kind::NotInstalled:
        return lead("finding the monitors needs ", wording) + error.program + ", which is not installed";
    case MonitorsError::Kind::NotAsked:
        return lead("could not ask for the monitors: ", wording) + describe(error.launch);
    case MonitorsError::Kind::NotListed: {
        // `list` holds a value even when nobody set it, so the flag decides whether it is the
        // cause. Otherwise an empty program means the cause stands alone, as with a bus message,
        // and a named program goes before how it ended: "swaymsg" and "exit status 1".
        std::string const cause = error.listed ? describe(error.list)
            : error.program.empty()            ? error.cause
                                               : error.program + " " + error.cause;
        return lead(error.asked, wording) + " did not list its monitors: " + cause;
    }
    case MonitorsError::Kind::TooLong:
        return lead("could not read the monitors: ", wording) + error.program + "'s answer is longer than Lumora reads";
    // Unreadable is worded by the return below, so that every path returns a text.
    case MonitorsError::Kind::Unreadable: break;
    }
    return lead("could not read the monitors: ", wording) + describe(error.list);
}

}
