// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/services/wallpaper/MonitorsError.h"

#include <cctype>

namespace lumora::services {

namespace {

std::string sentence(std::string text)
{
    if (!text.empty())
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

}

std::string describe(MonitorsError const& error)
{
    switch (error.kind) {
    case MonitorsError::Kind::NotSupported: return sentence(error.cause);
    case MonitorsError::Kind::NotInstalled:
        return "Finding the monitors needs " + error.program + ", which is not installed";
    case MonitorsError::Kind::NotAsked: return "Could not ask for the monitors: " + describe(error.launch);
    case MonitorsError::Kind::NotListed: {
        std::string const cause = error.listed ? describe(error.list)
            : error.program.empty()            ? error.cause
                                               : error.program + " " + error.cause;
        return sentence(error.asked) + " did not list its monitors: " + cause;
    }
    case MonitorsError::Kind::TooLong:
        return "Could not read the monitors: " + error.program + "'s answer is longer than Lumora reads";
    case MonitorsError::Kind::Unreadable: break;
    }
    return "Could not read the monitors: " + describe(error.list);
}

}
