// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <ctime>
#include <string>

namespace lumora::server {

// "Sun, 06 Nov 1994 08:49:37 GMT": the date form of Last-Modified, in English whatever the locale.
std::string http_date(std::time_t when);

}
