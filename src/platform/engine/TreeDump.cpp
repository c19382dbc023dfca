// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/engine/TreeDump.h"

#include "platform/engine/Button.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ImageView.h"
#include "platform/engine/InputField.h"
#include "platform/engine/ReadableName.h"
#include "platform/engine/TextLabel.h"

#include <charconv>
#include <cmath>

namespace lumora::engine {

// Writes a scene tree as text for dump_tree(), which starts at the root's children, so the root
// itself gets no line. dump_object() appends an object's line and then recurses into its children,
// one level deeper, all into the same string. Numbers go through format_number(), which does not
// depend on the locale, and texts through dump_quoted(), which keeps a line feed from splitting an
// object's line.
std::string format_number(double value)
{
    double rounded = std::round(value * 100) / 100;
    if (rounded == 0)
        rounded = 0; // no "-0"
    char buffer[64];
    // Two decimals are written and trailing zeros then trimmed: 3.5 becomes "3.50" and then "3.5",
    // and 4 becomes "4.00" and then "4". A value too long for the buffer gives an empty string.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, rounded, std::chars_format::fixed, 2);
    std::string text(buffer, ec == std::errc {} ? end : buffer);
    if (auto dot = text.find('.'); dot != std::string::npos) {
        while (!text.empty() && text.back() == '0')
            text.pop_back();
        if (!text.empty() && text.back() == '.')
            text.pop_back();
    }
    return text;
}

namespace {

std::string dump_quoted(std::string const& text)
{
    std::string out = "\"";
    for (char ch : text) {
        // Backslashes are escaped too, so a backslash followed by n in the text stays distinct
        // from a line feed.
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += ch;
        } else if (ch == '\n') {
            out += "\\n";
        } else {
            out += ch;
        }
    }
    out += '"';
    return out;
}

void dump_object(Object const& o, int depth, float screen_height, std::string& out)
{
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    out += o.name.empty() ? std::string("\"\"") : o.name;
    Rect r = o.rect();
    out += " shown=";
    out += o.shown() ? '1' : '0';
    out += " active=";
    out += o.active() ? '1' : '0';
    // Object rectangles have y pointing up, so the top edge is measured down from the screen
    // height: a top at 750 on a screen 800 high is written as 50.
    out += " rect=" + format_number(r.x) + "," + format_number(screen_height - r.top()) + "," + format_number(r.w) + ","
        + format_number(r.h);
    out += " has=";
    bool first = true;
    // Details are gathered apart and appended after the loop, so the list of class names after
    // has= stays unbroken.
    std::string extras;
    for (Component* c : o.components()) {
        if (!first)
            out += ',';
        first = false;
        out += c->class_name();
        if (auto* label = dynamic_cast<TextLabel*>(c))
            extras += " text=" + dump_quoted(label->text);
        else if (auto* field = dynamic_cast<InputField*>(c))
            extras += " text=" + dump_quoted(field->text());
        else if (auto* button = dynamic_cast<Button*>(c))
            extras += std::string(" usable=") + (button->usable ? "1" : "0");
        else if (auto* readable = dynamic_cast<ReadableName*>(c))
            extras += " readable=" + dump_quoted(readable->text);
        else if (auto* image = dynamic_cast<ImageView*>(c); image && image->texture)
            extras += " texture=" + std::to_string(image->texture->width()) + ","
                + std::to_string(image->texture->height());
    }
    out += extras;
    out += '\n';
    for (Object* child : o.children())
        dump_object(*child, depth + 1, screen_height, out);
}

}

std::string dump_tree(Scene const& scene)
{
    std::string out;
    float h = scene.engine().screen_size().y;
    for (Object* child : scene.root().children())
        dump_object(*child, 0, h, out);
    return out;
}

}
