// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumora {

// How often the wallpaper changes by itself: every so many minutes (written "1h", "3h", "<N>h",
// "<N>min") or once a day ("daily", at midnight, made up after the machine was off).
struct RotationInterval {
    bool daily = false;
    int minutes = 0; // when not daily: at least 1

    static RotationInterval every_hours(int hours) { return { false, hours * 60 }; }
    static RotationInterval once_a_day() { return { true, 0 }; }

    // None for anything else, and for less than a minute or more than a year.
    static std::optional<RotationInterval> parse(std::string_view word);
    // The word parse() reads back: "3h", "90min", "daily".
    std::string word() const;
    // systemd's time span: "3h", "90min".
    std::string span() const { return word(); }
    // For people: "3 h", "90 min", "daily".
    std::string label() const;

    bool operator==(RotationInterval const&) const = default;
};

}
