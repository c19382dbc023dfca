// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The web address rule that the settings check and the link opener share: what it accepts is an
// http or https address (scheme in any case) with a host and nothing that could start a second
// argument or hide where it goes.
#include "FuzzCheck.h"
#include "platform/net/WebAddress.h"
#include "platform/services/links/DesktopLinkOpener.h"

#include <algorithm>
#include <cctype>
#include <string>

using namespace lumora;

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string_view const url = fuzz::as_text(data, size);
    bool const accepted = net::web_address_problem(url).empty();
    FUZZ_REQUIRE(accepted == services::DesktopLinkOpener::is_web_address(url));
    if (!accepted)
        return 0;
    FUZZ_REQUIRE(std::none_of(url.begin(), url.end(), [](char c) {
        auto b = static_cast<unsigned char>(c);
        return b <= 0x20 || b == 0x7F;
    }));
    std::string const lower = net::with_lower_case_scheme(url);
    FUZZ_REQUIRE(lower.size() == url.size());
    FUZZ_REQUIRE(lower.starts_with("http://") || lower.starts_with("https://"));
    FUZZ_REQUIRE(net::web_address_problem(lower).empty());
    std::string_view rest = std::string_view(lower).substr(lower.find("//") + 2);
    std::string_view const authority = rest.substr(0, rest.find_first_of("/?#"));
    FUZZ_REQUIRE(!authority.empty() && authority.find('@') == std::string_view::npos);
    return 0;
}
