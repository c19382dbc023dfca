// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

// A property every input must keep. A failure aborts, which libFuzzer reports as a crash and
// saves the input for, and which fails the corpus replay in the normal tests.
#define FUZZ_REQUIRE(condition)                                                                                        \
    ((condition) ? void(0) : ::lumora::fuzz::property_failed(#condition, __FILE__, __LINE__))

namespace lumora::fuzz {

[[noreturn]] inline void property_failed(char const* condition, char const* file, int line)
{
    std::fprintf(stderr, "property failed: %s (%s:%d)\n", condition, file, line);
    std::abort();
}

inline std::string_view as_text(std::uint8_t const* data, std::size_t size)
{
    return { reinterpret_cast<char const*>(data), size };
}

}
