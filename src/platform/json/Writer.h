// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/json/Quoting.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::json {

// Writes one JSON value as compact text (nothing indented, no spaces), strings by the text rule of
// append_quoted and integers in decimal. The writer places the commas and colons itself; calling
// it out of order (a value in an object without a key, a key in an array, an unmatched end) is a
// programming error and asserts.
class Writer {
public:
    Writer& begin_array();
    Writer& end_array();
    Writer& begin_object();
    Writer& end_object();
    Writer& key(std::string_view name);
    Writer& string(std::string_view utf8);
    Writer& integer(std::int64_t value);
    Writer& boolean(bool value);
    Writer& null();

    // A number given as JSON text ("1.5", "2e10"), written as it is. Text that is not a JSON
    // number asserts and is written as null, so the output always stays valid JSON.
    Writer& number_text(std::string_view json_number);

    // True once one whole value has been written and every array and object is closed.
    bool complete() const { return m_written && m_open.empty(); }

    std::string const& text() const { return m_out; }
    // Hands the text over and leaves the writer empty, ready for a new value.
    std::string take();

private:
    struct Level {
        bool object = false;
        bool empty = true;
        bool after_key = false;
    };

    void before_value();
    void after_value();

    std::string m_out;
    std::vector<Level> m_open;
    bool m_written = false;
};

}
