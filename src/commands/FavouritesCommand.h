// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "protocol/Layout.h"

#include <filesystem>

namespace lumora {
struct Settings;
}

namespace lumora::commands {

// `lumora favourites export FILE [--set Phone|Tablet] [--force]`: writes the set's favourites as a
// favourites document, replacing a file that is there only with --force. `lumora favourites import FILE`: merges a
// document into the favourites of its set, leaving out identifiers the server's catalog does not hold. Return the exit
// status: 0 done, 1 failed (nothing changed).
int export_favourites(std::filesystem::path const& file, protocol::Layout set, bool force, Settings const& settings);
int import_favourites(std::filesystem::path const& file, Settings const& settings);

}
