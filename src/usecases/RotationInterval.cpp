// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "usecases/RotationInterval.h"

#include <charconv>

namespace lumora {

namespace {

// Reads and writes the words for a rotation's interval, up to this limit of 527040 minutes.
// parse() tries hours first and then minutes, both through count_before(), while word() and
// label() prefer hours whenever the minutes divide by 60, so "120min" comes back as "2h".
constexpr int longest_minutes = 366 * 24 * 60;

std::optional<int> count_before(std::string_view word, std::string_view unit)
{
    if (!word.ends_with(unit) || word.size() == unit.size())
        return std::nullopt;
    std::string_view digits = word.substr(0, word.size() - unit.size());
    int value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // from_chars stops at the first character that is not a digit, so "1x" is caught by comparing
    // end. front() is valid because a word that is just the unit was turned away above.
    if (error != std::errc {} || end != digits.data() + digits.size() || digits.front() == '+' || value < 1)
        return std::nullopt;
    return value;
}

}

std::optional<RotationInterval> RotationInterval::parse(std::string_view word)
{
    if (word == "daily")
        return once_a_day();
    std::optional<int> minutes;
    // The bound is checked before multiplying, so a huge count cannot overflow: 8784 hours is the
    // most, giving exactly 527040 minutes.
    if (auto hours = count_before(word, "h"); hours && *hours <= longest_minutes / 60)
        minutes = *hours * 60;
    else if (auto plain = count_before(word, "min"))
        minutes = plain;
    if (!minutes || *minutes > longest_minutes)
        return std::nullopt;
    return RotationInterval { false, *minutes };
}

std::string RotationInterval::word() const
{
    if (daily)
        return "daily";
    if (minutes % 60 == 0)
        return std::to_string(minutes / 60) + "h";
    return std::to_string(minutes) + "min";
}

std::string RotationInterval::label() const
{
    if (daily)
        return "daily";
    if (minutes % 60 == 0)
        return std::to_string(minutes / 60) + " h";
    return std::to_string(minutes) + " min";
}

}
