// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/PercentEncoding.h"

#include <string>
#include <string_view>

namespace lumora::net {

// Joins a server address and a path with exactly one "/" between them. The address may end with
// or without "/" and may carry a path prefix ("http://host:8787/lumora"); the path may start with
// or without "/". An empty path gives the address with one "/" at the end.
std::string join_address(std::string_view base, std::string_view path);

// Percent-encoding lives in the toolbox; addresses use it by these names.
using lumora::form_encode;
using lumora::percent_encode_path_segment;

}
