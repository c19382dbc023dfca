// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace lumora::services {

// An address as the intent bridge carries it. A "file://" address names a local file literally:
// the rest of the address is the absolute path, with no decoding of any kind.
class Uri {
public:
    static Uri parse(std::string text) { return Uri(std::move(text)); }

    std::string const& text() const { return m_text; }
    std::optional<std::filesystem::path> local_path() const;

private:
    explicit Uri(std::string text) : m_text(std::move(text)) { }

    std::string m_text;
};

}
