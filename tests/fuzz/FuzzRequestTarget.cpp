// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The server's request target and form fields: after decoding no segment is empty, ".", "..", or
// holds "/", "\" or NUL; and what the app encodes the server decodes to the same text.
#include "FuzzCheck.h"
#include "platform/core/PercentEncoding.h"
#include "server/http/FormFields.h"
#include "server/http/RequestTarget.h"

#include <string>

using namespace lumora;

namespace {

bool plain_segment(std::string_view text)
{
    return !text.empty() && text != "." && text != ".."
        && text.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

void check_target(std::string_view raw)
{
    auto target = server::RequestTarget::parse(raw);
    if (!target)
        return;
    for (auto const& segment : target->segments)
        FUZZ_REQUIRE(plain_segment(segment));
    FUZZ_REQUIRE(!target->relative_path().starts_with('/'));
}

}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string_view const text = fuzz::as_text(data, size);
    check_target(text);
    check_target("/" + std::string(text));

    // The whole input as one segment the app sends.
    auto one = server::RequestTarget::parse("/WallpaperPhotos/" + percent_encode_path_segment(text));
    if (plain_segment(text)) {
        FUZZ_REQUIRE(one.ok() && one->segments.size() == 2 && one->segments[1] == text);
    } else if (!text.empty()) {
        FUZZ_REQUIRE(!one.ok());
    }

    // The input as a form: split in two at its first NUL (or in the middle) into a name and value.
    auto const cut = text.find('\0') != std::string_view::npos ? text.find('\0') : text.size() / 2;
    std::string_view const name = text.substr(0, cut);
    std::string_view const value = text.substr(std::min(text.size(), cut + 1));
    auto parsed = server::FormFields::parse(text);
    (void)parsed;
    if (!name.empty()) {
        auto form = server::FormFields::parse(form_encode(name) + "=" + form_encode(value) + "&" + form_encode(name)
                                              + "=second");
        FUZZ_REQUIRE(form.has_value());
        auto got = form->get(name);
        FUZZ_REQUIRE(got.has_value() && *got == value);
    }
    return 0;
}
