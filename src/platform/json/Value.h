// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lumora::json {

namespace detail {
struct Tree;
}

// One element of a parsed Document: a cheap handle, valid while its Document lives (moving the
// Document keeps it valid). A default Value, and what at() gives past the end, is no element at
// all: every is_ test is false, size() is 0 and every reading is empty.
class Value {
public:
    Value() = default;
    Value(detail::Tree const* tree, std::uint32_t index) : m_tree(tree), m_index(index) { }

    bool exists() const { return m_tree != nullptr; }
    bool is_array() const;
    bool is_object() const;
    bool is_string() const;
    bool is_number() const;
    bool is_null() const;
    bool is_bool() const;
    // A JSON integer literal: not quoted, no fraction, no exponent ("57", "-3"; not "1.0", "1e2").
    bool is_integer() const;

    // Array length or object member count; 0 for anything else.
    std::size_t size() const;
    // The array element at `index`, or an object's member value at that position.
    Value at(std::size_t index) const;
    // An object member's name at `index` (member order as written); empty otherwise.
    std::string_view member_name(std::size_t index) const;
    // The first member of that name.
    std::optional<Value> member(std::string_view name) const;

    // An integer literal within int64.
    std::optional<std::int64_t> integer() const;
    // An integer literal within int32.
    std::optional<std::int32_t> int32() const;
    // Any number, as the nearest double.
    std::optional<double> number() const;
    std::optional<bool> boolean() const;
    // A string's unescaped content.
    std::optional<std::string_view> string() const;

    // The element as text: a string's own content (no quotes), a number as written in the
    // document, true/false/null as those words, arrays and objects as compact JSON.
    std::string text_form() const;

private:
    detail::Tree const* m_tree = nullptr;
    std::uint32_t m_index = 0;
};

}
