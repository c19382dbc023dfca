// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::server {

// Splits one CSV line into fields: commas separate, a field in double quotes may hold commas,
// and "" inside quotes is one quote. None for an unterminated quote.
std::optional<std::vector<std::string>> split_csv_line(std::string_view line);

}
