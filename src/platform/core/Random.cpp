// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/core/Random.h"

#include <random>

namespace lumora {

namespace {

std::uint64_t splitmix64(std::uint64_t& state)
{
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::uint64_t rotate_left(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

}

Random::Random(std::uint64_t seed_value) { seed(seed_value); }

Random Random::from_entropy()
{
    std::random_device device;
    std::uint64_t const high = device();
    std::uint64_t const low = device();
    return Random((high << 32) ^ low);
}

void Random::seed(std::uint64_t seed_value)
{
    // splitmix64 spreads any seed, 0 included, over a state that is never all zero.
    for (auto& word : m_state)
        word = splitmix64(seed_value);
}

std::uint64_t Random::next()
{
    std::uint64_t const result = rotate_left(m_state[1] * 5, 7) * 9;
    std::uint64_t const t = m_state[1] << 17;
    m_state[2] ^= m_state[0];
    m_state[3] ^= m_state[1];
    m_state[1] ^= m_state[2];
    m_state[0] ^= m_state[3];
    m_state[2] ^= t;
    m_state[3] = rotate_left(m_state[3], 45);
    return result;
}

int Random::range(int min_inclusive, int max_exclusive)
{
    if (max_exclusive <= min_inclusive)
        return min_inclusive;
    std::uint64_t const span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max_exclusive) - min_inclusive);
    // Draws below `threshold` would make the low values a little more likely; they are redrawn
    // (fewer than one draw in four billion for any int range).
    std::uint64_t const threshold = (0 - span) % span;
    std::uint64_t draw = next();
    while (draw < threshold)
        draw = next();
    return static_cast<int>(min_inclusive + static_cast<std::int64_t>(draw % span));
}

double Random::unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

}
