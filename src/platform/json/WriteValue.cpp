// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/json/WriteValue.h"

namespace lumora::json {

// Walks a value depth first and replays it as writer calls, closing an array or object only after
// its children are written. Each key() comes right before its value, as the writer demands. The
// recursion goes as deep as the document is nested.
void write_value(Writer& writer, Value value)
{
    if (value.is_array()) {
        writer.begin_array();
        for (std::size_t i = 0; i < value.size(); ++i)
            write_value(writer, value.at(i));
        writer.end_array();
    } else if (value.is_object()) {
        writer.begin_object();
        for (std::size_t i = 0; i < value.size(); ++i) {
            writer.key(value.member_name(i));
            write_value(writer, value.at(i));
        }
        writer.end_object();
    } else if (auto const text = value.string()) {
        writer.string(*text);
    } else if (value.is_number()) {
        writer.number_text(value.text_form());
    } else if (auto const flag = value.boolean()) {
        writer.boolean(*flag);
    } else {
        writer.null();
    }
}

}
