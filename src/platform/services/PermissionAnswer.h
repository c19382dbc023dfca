// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string_view>

namespace lumora::services {

// The answer to a permission request, and the gallery's answer to a save. The names appear in
// log lines.
enum class PermissionAnswer { Denied = 0, Granted = 1, ShouldAsk = 2 };

inline char const* to_string(PermissionAnswer answer)
{
    switch (answer) {
    case PermissionAnswer::Denied: return "Denied";
    case PermissionAnswer::Granted: return "Granted";
    case PermissionAnswer::ShouldAsk: return "ShouldAsk";
    }
    return "Denied";
}

inline std::optional<PermissionAnswer> parse_permission_answer(std::string_view name)
{
    for (auto answer : { PermissionAnswer::Denied, PermissionAnswer::Granted, PermissionAnswer::ShouldAsk }) {
        if (name == to_string(answer))
            return answer;
    }
    return std::nullopt;
}

}
