// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

namespace lumora::server {

// Whether a decoded path names one of the files the server is meant to hand out: a picture of a
// collection (its four picture folders), a symbol, or OtherGames.txt, each a ".jpg" (or that one
// text file) whose name does not begin with ".". Everything else below the root (a token file,
// the store, a dotfile, a folder of someone's own) is not served, whatever lies on disk.
bool is_served_file(std::vector<std::string> const& segments);

}
