// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "server/http/FormFields.h"

#include "platform/core/PercentEncoding.h"

namespace lumora::server {

// The body is split at each '&' and each pair at its first '=' before anything is decoded, so an
// encoded separator stays inside its name or value; lookups then scan the pairs in body order.
std::optional<FormFields> FormFields::parse(std::string_view body)
{
    FormFields form;
    std::size_t start = 0;
    // An empty body makes one pass with an empty pair and gives a form without fields, not none.
    while (start <= body.size()) {
        std::size_t end = body.find('&', start);
        if (end == std::string_view::npos) {
            end = body.size();
        }
        std::string_view const pair = body.substr(start, end - start);
        start = end + 1;
        if (pair.empty()) {
            continue;
        }
        // "a=b=c" gives the value "b=c", and "a" alone an empty value.
        auto const equals = pair.find('=');
        auto name = percent_decode(pair.substr(0, equals), true);
        auto value
            = percent_decode(equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1), true);
        if (!name || !value) {
            return std::nullopt;
        }
        form.m_fields.emplace_back(std::move(*name), std::move(*value));
    }
    return form;
}

std::optional<std::string_view> FormFields::get(std::string_view name) const
{
    for (auto const& [key, value] : m_fields) {
        if (key == name) {
            // The view points into this form and must not outlive it.
            return std::string_view(value);
        }
    }
    return std::nullopt;
}

}
