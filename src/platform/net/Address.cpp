// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/net/Address.h"

namespace lumora::net {

// Strips the slashes at the seam from both views, then joins them in one reserved buffer: "base//"
// and "//a/b" give "base/a/b", inner slashes untouched.
std::string join_address(std::string_view base, std::string_view path)
{
    while (!base.empty() && base.back() == '/')
        base.remove_suffix(1);
    while (!path.empty() && path.front() == '/')
        path.remove_prefix(1);
    std::string joined;
    joined.reserve(base.size() + 1 + path.size());
    joined.append(base);
    joined += '/';
    joined.append(path);
    return joined;
}

}
