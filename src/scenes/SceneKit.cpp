#include "scenes/SceneKit.h"

namespace lumora::scenes {

using namespace engine;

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

TextLabel& label(Object& parent, std::string name, RectSpec rect, std::string text, float size, Align align, Color color)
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
    if (!caption.empty())
        label(o, "Label", RectSpec::fill(), std::move(caption), theme::body_size, Align::Center,
              color == theme::accent ? theme::on_accent : theme::text);
    return b;
}

Object& card(Object& parent, std::string name, RectSpec rect, Color color)
{
    Object& o = panel(parent, std::move(name), rect, color);
    o.get<ImageView>()->corner_radius = theme::card_corner;
    return o;
}

}
