// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "scenes/SceneKit.h"

namespace lumora::scenes {

using namespace engine;

namespace {

// The widths are indexed by the value of HeaderSlot, so both must keep the same order.
struct HeaderMetrics {
    float widths[3]; // layout, share, more
    float gap;
    float margin; // from the right edge
    float height;
};

HeaderMetrics header_metrics(bool portrait)
{
    if (portrait)
        return { { 72, 64, 36 }, 6, 10, 36 };
    return { { 100, 84, 40 }, 8, 12, 40 };
}

}

// Walks left from the right edge past the slots before this one. For ShareApp in portrait, right =
// 10 + 72 + 6 = 88, so the button spans -152 to -88; the inset (64 - 36) / 2 = 14 centres it in
// the title line.
RectSpec header_slot(HeaderSlot slot, bool portrait)
{
    HeaderMetrics const m = header_metrics(portrait);
    auto const index = static_cast<int>(slot);
    float right = m.margin;
    for (int i = 0; i < index; ++i)
        right += m.widths[i] + m.gap;
    float const inset = (theme::header_height - m.height) / 2;
    return { { 1, 0 }, { 1, 1 }, { -right - m.widths[index], inset }, { -right, -inset } };
}

// Three widths but two gaps, as none follows the last button: in portrait 10 + 72 + 64 + 36 + 12 =
// 194, exactly the left edge of the More slot.
float header_buttons_width(bool portrait)
{
    HeaderMetrics const m = header_metrics(portrait);
    return m.margin + m.widths[0] + m.widths[1] + m.widths[2] + 2 * m.gap;
}

float viewer_bottom_height(bool portrait) { return portrait ? 196 : 136; }

float header_caption_size(bool portrait) { return portrait ? theme::small_size + 1 : theme::body_size - 1; }

Object& box(Object& parent, std::string name, RectSpec rect)
{
    Object& o = parent.add_child(std::move(name));
    o.layout = rect;
    return o;
}

Object& panel(Object& parent, std::string name, RectSpec rect, Color color)
{
    Object& o = box(parent, std::move(name), rect);
    o.add<ImageView>().color = color;
    return o;
}

TextLabel& label(Object& parent, std::string name, RectSpec rect, std::string text, float size, Align align,
                 Color color)
{
    Object& o = box(parent, std::move(name), rect);
    auto& l = o.add<TextLabel>();
    l.text = std::move(text);
    l.size = size;
    l.align = align;
    l.color = color;
    return l;
}

Button& button(Object& parent, std::string name, RectSpec rect, std::string caption, Color color)
{
    Object& o = panel(parent, std::move(name), rect, color);
    o.get<ImageView>()->corner_radius = theme::corner;
    auto& b = o.add<Button>();
    // An empty caption creates no label child, so caption_of() returns nullptr for such a button.
    // Only an exact match with the accent colour selects the dark text.
    if (!caption.empty())
        label(o, "Label", RectSpec::fill(), std::move(caption), theme::body_size, Align::Center,
              color == theme::accent ? theme::on_accent : theme::text);
    return b;
}

// Looks at the first child alone, so a child placed ahead of the label, or a renamed label, makes
// this return nullptr. Callers must check the result.
TextLabel* caption_of(Button& b)
{
    Object* first = b.object().first_child();
    return first && first->name == "Label" ? first->get<TextLabel>() : nullptr;
}

Object& card(Object& parent, std::string name, RectSpec rect, Color color)
{
    Object& o = panel(parent, std::move(name), rect, color);
    // Needs no null check, since panel() has just added the image view.
    o.get<ImageView>()->corner_radius = theme::card_corner;
    return o;
}

}
