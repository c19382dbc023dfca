// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>

namespace lumora {

// A small pseudo-random generator (xoshiro256**, seeded through splitmix64). Its sequence depends
// on the seed alone, the same on every machine and library, so tests can seed it and know what
// comes out; the ranges are drawn without modulo bias.
class Random {
public:
    explicit Random(std::uint64_t seed);
    static Random from_entropy();

    void seed(std::uint64_t seed);
    // An integer in [min_inclusive, max_exclusive); min_inclusive when the range is empty.
    int range(int min_inclusive, int max_exclusive);
    // A double in [0, 1).
    double unit();
    std::uint64_t next();

private:
    std::array<std::uint64_t, 4> m_state {};
};

}
