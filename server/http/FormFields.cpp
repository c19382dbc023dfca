#include "server/http/FormFields.h"

#include "server/http/RequestTarget.h"

namespace lumora::server {

std::optional<FormFields> FormFields::parse(std::string_view body)
{
    FormFields form;
    std::size_t start = 0;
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
        auto const equals = pair.find('=');
        std::string name;
        std::string value;
        if (!percent_decode(pair.substr(0, equals), true, name)) {
            return std::nullopt;
        }
        if (equals != std::string_view::npos && !percent_decode(pair.substr(equals + 1), true, value)) {
            return std::nullopt;
        }
        form.m_fields.emplace_back(std::move(name), std::move(value));
    }
    return form;
}

std::optional<std::string_view> FormFields::get(std::string_view name) const
{
    for (auto const& [key, value] : m_fields) {
        if (key == name) {
            return std::string_view(value);
        }
    }
    return std::nullopt;
}

}
