// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace lumora::net {

// The one rule for a web address the app accepts, in settings and when it opens a link: http or
// https (the scheme in any case, as schemes are case-insensitive), a host, at most a valid port
// after it, no user name, no spaces or control characters; a path may follow. The problem in
// words, or "" when the address is fine.
std::string web_address_problem(std::string_view url);

// The address with its scheme in lower case ("HTTPS://Host/A" gives "https://Host/A"), the form
// other programs expect.
std::string with_lower_case_scheme(std::string_view url);

}
