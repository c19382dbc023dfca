// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/net/WebClient.h"

#include <chrono>

namespace lumora {

// How long a reply kept in the disk cache is used without asking the server again. A kept picture
// or symbol is shown at once and checked with the server once in each run (a conditional request
// in the background), so a picture replaced on the server shows its new look at the next start.
// The catalog is not among these: each start asks the server for it first (get_text_checked).
struct CacheUse {
    static constexpr std::chrono::seconds pictures = net::WebClient::once_per_run;
    // A full-size picture fetched for a wallpaper (by a command, or for each monitor): a picture
    // of an identifier changes rarely, and each rotation is a run of its own, so its copy is
    // checked once a week.
    static constexpr std::chrono::seconds full_pictures = std::chrono::hours(24 * 7);
};

}
