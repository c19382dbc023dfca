// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumora::server {

// The fields of a URL-encoded form body ("ID=7&taploadi=Lumorafull"), names and values decoded.
// A field given twice keeps its first value.
class FormFields {
public:
    // None when an escape is broken: such a body is refused as a whole.
    static std::optional<FormFields> parse(std::string_view body);

    std::optional<std::string_view> get(std::string_view name) const;

private:
    std::vector<std::pair<std::string, std::string>> m_fields;
};

}
