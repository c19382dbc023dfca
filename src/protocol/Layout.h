// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string_view>

namespace lumora::protocol {

// The two layouts: portrait on a phone, landscape on a tablet. Each has its scene, its picture
// set and its table; the words below are the ones the app and the server both build names from.
enum class Layout { Phone, Tablet };

// "Menu" is the portrait layout; every other scene (in practice "Yatay") the landscape one.
constexpr Layout layout_of_scene(std::string_view scene_name)
{
    return scene_name == "Menu" ? Layout::Phone : Layout::Tablet;
}

// The layout of a main scene: "Menu" or "Yatay"; none for any other scene (the start scene).
constexpr std::optional<Layout> main_scene_layout(std::string_view scene_name)
{
    if (scene_name == "Menu")
        return Layout::Phone;
    if (scene_name == "Yatay")
        return Layout::Tablet;
    return std::nullopt;
}

constexpr std::string_view scene_name(Layout layout) { return layout == Layout::Phone ? "Menu" : "Yatay"; }
// The picture set word: the catalog file's name and the picture folders' first word.
constexpr std::string_view set_word(Layout layout) { return layout == Layout::Phone ? "Phone" : "Tablet"; }
// The view word inside picture file names ("LumoraFull (7).jpg").
constexpr std::string_view view_word(Layout layout) { return layout == Layout::Phone ? "Full" : "Wide"; }
// What follows the identity word in the table name.
constexpr std::string_view table_suffix(Layout layout) { return layout == Layout::Phone ? "full" : "wide"; }

}
