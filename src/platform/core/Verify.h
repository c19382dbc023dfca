// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

// A check that stays in every build, release included: misuse of the engine and its types (a dead
// handle dereferenced, a service never provided, a parent cycle) stops the program at once with a
// message that says what to do instead, rather than turning into a null dereference later.
// The message goes to standard error with the condition and the place.
#define LUMORA_VERIFY(condition, message)                                                                              \
    ((condition) ? static_cast<void>(0) : ::lumora::verify_failed(#condition, message, __FILE__, __LINE__))

namespace lumora {

[[noreturn]] void verify_failed(char const* condition, char const* message, char const* file, int line);

}
