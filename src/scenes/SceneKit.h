// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Button.h"
#include "platform/engine/Geometry.h"
#include "platform/engine/ImageView.h"
#include "platform/engine/Object.h"
#include "platform/engine/TextLabel.h"

#include <string>

namespace lumora::scenes {

// The look shared by every panel: a dark theme, and small helpers that make the usual objects.
namespace theme {
// A near-black blue-grey canvas so the pictures carry the colour; one warm accent for what is chosen
// or primary; raised surfaces a step lighter each.
inline constexpr engine::Color background { 14, 15, 20, 255 };
inline constexpr engine::Color surface { 26, 28, 36, 255 };
inline constexpr engine::Color surface_raised { 40, 43, 55, 255 };
inline constexpr engine::Color accent { 255, 170, 64, 255 };
inline constexpr engine::Color on_accent { 22, 18, 12, 255 }; // text on the accent colour
inline constexpr engine::Color text { 236, 238, 244, 255 };
inline constexpr engine::Color text_muted { 150, 156, 172, 255 };
inline constexpr engine::Color scrim { 0, 0, 0, 170 };
inline constexpr engine::Color danger { 240, 86, 86, 255 };
inline constexpr float title_size = 26;
inline constexpr float body_size = 18;
inline constexpr float small_size = 14;
inline constexpr float corner = 10;        // buttons and fields
inline constexpr float card_corner = 18;   // panels and notices
inline constexpr float header_height = 64; // the title line
}

// The title line's buttons, counted from its right edge: the layout switch, sharing the app, and
// the "more" button. Compact pills, so the whole title shows beside them on a phone-sized window.
enum class HeaderSlot { Layout, ShareApp, More };
engine::RectSpec header_slot(HeaderSlot, bool portrait);
// How much of the title line the buttons take, measured from its right edge.
float header_buttons_width(bool portrait);
// The caption size of the title line's buttons.
float header_caption_size(bool portrait);

// A plain object with a rectangle.
engine::Object& box(engine::Object& parent, std::string name, engine::RectSpec rect);
// An object with a flat colour (an image view without texture).
engine::Object& panel(engine::Object& parent, std::string name, engine::RectSpec rect, engine::Color color);
// A text label filling its rectangle.
engine::TextLabel& label(engine::Object& parent, std::string name, engine::RectSpec rect, std::string text,
                         float size = theme::body_size, engine::Align align = engine::Align::Start,
                         engine::Color color = theme::text);
// A button with a rounded background and a centred caption child named "Label"; on the accent
// colour the caption is dark, elsewhere light.
engine::Button& button(engine::Object& parent, std::string name, engine::RectSpec rect, std::string caption,
                       engine::Color color = theme::surface_raised);
// The height of the viewer's bottom panel (keyword chips, likes, actions); notices stay above it.
float viewer_bottom_height(bool portrait);

// The caption child a button() made, or nullptr.
engine::TextLabel* caption_of(engine::Button&);
// A rounded panel for notices and dialogs.
engine::Object& card(engine::Object& parent, std::string name, engine::RectSpec rect,
                     engine::Color color = theme::surface);

}
