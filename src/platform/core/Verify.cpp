// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/core/Verify.h"

#include <cstdio>
#include <cstdlib>

namespace lumora {

// Last stop of a failed LUMORA_VERIFY: it prints place, message and condition, then aborts, so
// control never returns to the caller.
void verify_failed(char const* condition, char const* message, char const* file, int line)
{
    std::fprintf(stderr, "%s:%d: %s (failed: %s)\n", file, line, message, condition);
    std::fflush(stderr);
    std::abort();
}

}
