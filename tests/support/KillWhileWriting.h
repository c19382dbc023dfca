// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>

namespace lumora::testing {

// Kills a writer at random moments, again and again: each round forks a child that calls
// `write(n)` for n = first, first + 1, ... and reports every write that returned; once it has
// reported one, the child is sent SIGKILL after a random pause of up to `max_pause_us`
// microseconds, and `check(last_reported)` looks at what it left (the write of last_reported + 1
// may have finished too, unreported). The next round's writes go on from there. Returns the
// number of kills that landed while the child was still writing.
//
// The pause only picks the moment of the kill; nothing checked depends on it.
int kill_while_writing(int rounds, std::function<void(std::int64_t)> const& write,
                       std::function<void(std::int64_t)> const& check, unsigned seed = 1, int max_pause_us = 3000);

}
