// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/json/Writer.h"

#include "platform/core/Verify.h"
#include "platform/json/NumberText.h"

#include <cassert>

namespace lumora::json {

// Builds JSON text in m_out while m_open keeps one Level for each array or object still open, the
// innermost last. Scalars are framed by before_value() and after_value(); a container calls the
// first when it begins and the second when it ends. Commas between array elements come from
// before_value(), those between object members from key(). Once the outermost value ends,
// m_written blocks a second one until take() resets the state.
void Writer::before_value()
{
    LUMORA_VERIFY(!complete(), "Writer: one value per writer; take() the text before writing another");
    if (m_open.empty())
        return;
    Level& level = m_open.back();
    if (level.object) {
        LUMORA_VERIFY(level.after_key, "Writer: a value inside an object needs key() first");
        // key() has already placed the comma and the colon, so the value only uses up the key; the
        // next value needs a new one.
        level.after_key = false;
        return;
    }
    // For [1,2] the first element finds empty true and adds no comma; the second finds it false
    // and adds one.
    if (!level.empty)
        m_out += ',';
    level.empty = false;
}

void Writer::after_value()
{
    // A value that ends inside an open container is only a part; the whole is written when no
    // level is left.
    if (m_open.empty())
        m_written = true;
}

Writer& Writer::begin_array()
{
    before_value();
    m_out += '[';
    // Pushed only after before_value(), because the comma before "[" belongs to the enclosing
    // level.
    m_open.push_back(Level { .object = false });
    return *this;
}

Writer& Writer::end_array()
{
    LUMORA_VERIFY(!m_open.empty() && !m_open.back().object, "Writer: end_array() without an open array");
    if (m_open.empty() || m_open.back().object)
        return *this;
    m_out += ']';
    // The level must go before after_value() runs, or closing the outermost array would not count
    // as completing the value.
    m_open.pop_back();
    after_value();
    return *this;
}

Writer& Writer::begin_object()
{
    before_value();
    m_out += '{';
    m_open.push_back(Level { .object = true });
    return *this;
}

Writer& Writer::end_object()
{
    LUMORA_VERIFY(!m_open.empty() && m_open.back().object && !m_open.back().after_key,
                  "Writer: end_object() without an open object, or right after a key");
    if (m_open.empty() || !m_open.back().object)
        return *this;
    m_out += '}';
    m_open.pop_back();
    after_value();
    return *this;
}

Writer& Writer::key(std::string_view name)
{
    LUMORA_VERIFY(!m_open.empty() && m_open.back().object && !m_open.back().after_key,
                  "Writer: key() belongs inside an object, once before each value");
    if (m_open.empty() || !m_open.back().object)
        return *this;
    Level& level = m_open.back();
    if (!level.empty)
        m_out += ',';
    level.empty = false;
    level.after_key = true;
    append_quoted(m_out, name);
    m_out += ':';
    return *this;
}

Writer& Writer::string(std::string_view utf8)
{
    before_value();
    append_quoted(m_out, utf8);
    after_value();
    return *this;
}

Writer& Writer::integer(std::int64_t value)
{
    before_value();
    m_out += std::to_string(value);
    after_value();
    return *this;
}

Writer& Writer::boolean(bool value)
{
    before_value();
    m_out += value ? "true" : "false";
    after_value();
    return *this;
}

Writer& Writer::null()
{
    before_value();
    m_out += "null";
    after_value();
    return *this;
}

Writer& Writer::number_text(std::string_view json_number)
{
    // Held in a variable because assert disappears under NDEBUG, while the choice below still
    // needs the result.
    bool const valid = is_number_text(json_number);
    // Text from outside may land here: it is written as null, so the output stays valid JSON.
    assert(valid && "Writer: number_text() takes JSON number text such as 1.5 or -2e3");
    before_value();
    if (valid)
        m_out += json_number;
    else
        m_out += "null";
    after_value();
    return *this;
}

std::string Writer::take()
{
    std::string out = std::move(m_out);
    // A moved-from string has unspecified content, so it is cleared explicitly before the writer
    // is used again.
    m_out.clear();
    m_open.clear();
    m_written = false;
    return out;
}

}
