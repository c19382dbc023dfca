// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/core/Utf8.h"

#include <unicode/utf8.h>

#include <cstdint>

namespace lumora {

DecodedChar decode_utf8_at(std::string_view text, std::size_t at)
{
    // ICU's strict decoder: ill-formed sequences (overlong, surrogates, beyond U+10FFFF,
    // truncated) come back negative.
    auto const* bytes = reinterpret_cast<std::uint8_t const*>(text.data());
    std::int32_t const length = static_cast<std::int32_t>(text.size());
    std::int32_t offset = static_cast<std::int32_t>(at);
    UChar32 c = 0;
    U8_NEXT(bytes, offset, length, c);
    if (c < 0)
        return {};
    return { static_cast<char32_t>(c), static_cast<std::size_t>(offset) - at };
}

bool is_valid_utf8(std::string_view text)
{
    return for_each_code_point(text, [](char32_t) { return true; });
}

}
