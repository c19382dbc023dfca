// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The script driver's parser: any text is a list of commands or one line's error, and every wait
// it accepts ends.
#include "FuzzCheck.h"
#include "platform/engine/ScriptDriver.h"

#include <algorithm>
#include <cmath>

using namespace lumora;

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string_view const script = fuzz::as_text(data, size);
    auto commands = engine::ScriptDriver::parse(script);
    if (!commands) {
        FUZZ_REQUIRE(commands.error().line >= 1
                     && engine::ScriptDriver::describe(commands.error()).starts_with("line "));
        return 0;
    }
    FUZZ_REQUIRE(commands->size() <= static_cast<std::size_t>(std::count(script.begin(), script.end(), '\n')) + 1);
    for (auto const& command : *commands)
        if (command.kind == engine::ScriptDriver::Command::Wait)
            FUZZ_REQUIRE(std::isfinite(command.number) && command.number >= 0);
    return 0;
}
