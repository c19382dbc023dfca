// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "server/http/HttpDate.h"

#include <cstdio>

namespace lumora::server {

// Breaks the time into UTC fields and prints them with fixed name tables, since strftime would
// take the day and month names from the locale.
std::string http_date(std::time_t when)
{
    static constexpr char const* days[] = { "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat" };
    static constexpr char const* months[]
        = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    std::tm parts {};
    gmtime_r(&when, &parts);
    char text[40];
    // tm_year counts from 1900, so 94 prints as 1994; tm_wday and tm_mon start at 0 for Sunday and
    // January, as the tables do.
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", days[parts.tm_wday % 7], parts.tm_mday,
                  months[parts.tm_mon % 12], parts.tm_year + 1900, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return text;
}

}
