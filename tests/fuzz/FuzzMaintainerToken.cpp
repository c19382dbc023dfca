// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The maintainer token file over any content: a token read from it is the file less the white
// space around it, and the server accepts exactly that token.
#include "FuzzCheck.h"
#include "FuzzTempFolder.h"
#include "platform/core/Trim.h"
#include "server/http/MaintainerToken.h"

#include <string>

using namespace lumora;

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    auto const file = fuzz::temp_folder("token") / "token";
    std::string_view const bytes = fuzz::as_text(data, size);
    FUZZ_REQUIRE(fuzz::write_plainly(file, bytes));
    auto token = server::MaintainerToken::from_file(file);
    if (!token)
        return 0;
    std::string_view const inside = trim(bytes);
    FUZZ_REQUIRE(token->configured() == !inside.empty());
    if (token->configured()) {
        FUZZ_REQUIRE(token->accepts("Bearer " + std::string(inside)));
        FUZZ_REQUIRE(!token->accepts("Bearer " + std::string(inside) + "x"));
        FUZZ_REQUIRE(!token->accepts(std::nullopt));
    }
    return 0;
}
