// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Result.h"
#include "platform/json/Value.h"

#include <cstddef>
#include <memory>
#include <string_view>

namespace lumora::json {

enum class ParseError { Empty, Syntax, TooDeep, TooLarge };

char const* to_string(ParseError error);

// Bounds on what parse() accepts, so hostile input cannot exhaust memory or the stack.
struct ParseLimits {
    std::size_t max_bytes = std::size_t { 256 } << 20;
    int max_depth = 256;
    // Every value (the root, each element, each member) is a node of about 48 bytes, so a text of
    // many tiny values needs far more memory than its size; this bounds the tree itself.
    std::size_t max_nodes = std::size_t { 1 } << 20;
};

// A parsed JSON text. The Document owns the parser and every buffer its Values point into, all on
// the heap, so Values stay valid when the Document is moved and go when it is destroyed.
// The whole text is checked while parsing (syntax, UTF-8, numbers, nothing after the value): a
// Document that exists is well-formed throughout.
class Document {
public:
    static Result<Document, ParseError> parse(std::string_view text);
    static Result<Document, ParseError> parse(std::string_view text, ParseLimits limits);

    Value root() const;

    Document(Document&&) noexcept;
    Document& operator=(Document&&) noexcept;
    ~Document();

private:
    struct Storage;
    explicit Document(std::unique_ptr<Storage> storage);

    std::unique_ptr<Storage> m_storage;
};

}
