// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace lumora::json::detail {

enum class Kind : std::uint8_t { Array, Object, String, Number, True, False, Null };

// One parsed element. Strings point at their unescaped text, numbers at their text as written;
// both live in buffers the Document owns. Children of arrays and objects are a slice of
// Tree::links, in document order; a member's name is the `key` of its value node.
struct Node {
    Kind kind = Kind::Null;
    std::uint32_t first = 0;
    std::uint32_t count = 0;
    std::string_view text;
    std::string_view key;
};

// The flattened element tree of one document; node 0 is the root.
struct Tree {
    std::vector<Node> nodes;
    std::vector<std::uint32_t> links;
};

}
