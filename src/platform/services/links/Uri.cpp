// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/services/links/Uri.h"

namespace lumora::services {

std::optional<std::filesystem::path> Uri::local_path() const
{
    constexpr std::string_view scheme = "file://";
    if (!std::string_view(m_text).starts_with(scheme))
        return std::nullopt;
    std::string path = m_text.substr(scheme.size());
    if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos)
        return std::nullopt;
    return std::filesystem::path(path);
}

}
