// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/json/Value.h"

#include "platform/json/Tree.h"
#include "platform/json/WriteValue.h"
#include "platform/json/Writer.h"

#include <charconv>
#include <limits>

namespace lumora::json {

using detail::Kind;

namespace {

// Reads elements of a parsed document through handles made of a tree pointer and a node index. The
// typed readers test the node's kind first and give an empty result when it does not fit, so a
// caller may simply ask for the type it wants. A missing tree fails every kind test, and the
// methods read through m_tree only after such a test has passed. Arrays and objects become text
// through write_value(), which reads them back through these same methods.
detail::Node const* node_of(detail::Tree const* tree, std::uint32_t index)
{
    return tree ? &tree->nodes[index] : nullptr;
}

bool has_kind(detail::Tree const* tree, std::uint32_t index, Kind kind)
{
    auto const* node = node_of(tree, index);
    return node && node->kind == kind;
}

}

bool Value::is_array() const { return has_kind(m_tree, m_index, Kind::Array); }
bool Value::is_object() const { return has_kind(m_tree, m_index, Kind::Object); }
bool Value::is_string() const { return has_kind(m_tree, m_index, Kind::String); }
bool Value::is_number() const { return has_kind(m_tree, m_index, Kind::Number); }
bool Value::is_null() const { return has_kind(m_tree, m_index, Kind::Null); }

bool Value::is_bool() const { return has_kind(m_tree, m_index, Kind::True) || has_kind(m_tree, m_index, Kind::False); }

bool Value::is_integer() const
{
    // A number's text has passed the JSON number grammar, so no '.', 'e' or 'E' means integer.
    return is_number() && m_tree->nodes[m_index].text.find_first_of(".eE") == std::string_view::npos;
}

std::size_t Value::size() const { return is_array() || is_object() ? m_tree->nodes[m_index].count : 0; }

Value Value::at(std::size_t index) const
{
    // size() is 0 for scalars and for a missing element, so this one test also keeps a null m_tree
    // from being read.
    if (index >= size())
        return {};
    auto const& node = m_tree->nodes[m_index];
    // Children are found in two steps: with first = 4 and index = 2, links[6] holds the child's
    // node number.
    return Value(m_tree, m_tree->links[node.first + index]);
}

std::string_view Value::member_name(std::size_t index) const
{
    if (!is_object() || index >= size())
        return {};
    return m_tree->nodes[m_tree->links[m_tree->nodes[m_index].first + index]].key;
}

// Scans the members in document order, so the cost grows with their count, and in {"a":1,"a":2}
// the name a gives 1.
std::optional<Value> Value::member(std::string_view name) const
{
    if (!is_object())
        return std::nullopt;
    auto const& node = m_tree->nodes[m_index];
    for (std::uint32_t i = 0; i < node.count; ++i) {
        std::uint32_t const child = m_tree->links[node.first + i];
        if (m_tree->nodes[child].key == name)
            return Value(m_tree, child);
    }
    return std::nullopt;
}

std::optional<std::int64_t> Value::integer() const
{
    if (!is_integer())
        return std::nullopt;
    std::string_view const text = m_tree->nodes[m_index].text;
    std::int64_t value = 0;
    auto const [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Digits beyond int64, such as 9223372036854775808, come back as an error and give nothing
    // instead of a wrapped value.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<std::int32_t> Value::int32() const
{
    // The range is tested on the 64-bit value before the cast: 2147483647 passes, 2147483648 gives
    // nothing.
    auto const value = integer();
    if (!value || *value < std::numeric_limits<std::int32_t>::min()
        || *value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(*value);
}

std::optional<double> Value::number() const
{
    if (!is_number())
        return std::nullopt;
    // from_chars ignores the locale, so "1.5" reads the same where the decimal sign is a comma.
    std::string_view const text = m_tree->nodes[m_index].text;
    double value = 0;
    auto const [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range)
        return text.front() == '-' ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<bool> Value::boolean() const
{
    if (!is_bool())
        return std::nullopt;
    return m_tree->nodes[m_index].kind == Kind::True;
}

std::optional<std::string_view> Value::string() const
{
    if (!is_string())
        return std::nullopt;
    return m_tree->nodes[m_index].text;
}

std::string Value::text_form() const
{
    auto const* node = node_of(m_tree, m_index);
    if (!node)
        return {};
    switch (node->kind) {
    case Kind::String:
    case Kind::Number: return std::string(node->text);
    case Kind::True: return "true";
    case Kind::False: return "false";
    case Kind::Null: return "null";
    case Kind::Array:
    case Kind::Object: break;
    }
    // Only arrays and objects get here. write_value() calls text_form() again for numbers alone,
    // which the switch has already answered, so the two cannot call each other without end.
    Writer writer;
    write_value(writer, *this);
    return writer.take();
}

}
