// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/json/Document.h"

#include "platform/json/NumberText.h"
#include "platform/json/Tree.h"

#include <simdjson.h>

#include <algorithm>
#include <limits>

namespace lumora::json {

namespace ondemand = simdjson::ondemand;
using detail::Kind;
using simdjson::error_code;

// The parser keeps the unescaped strings in its own buffer and numbers point into the padded
// copy of the input, so both live exactly as long as the tree that refers to them.
struct Document::Storage {
    ondemand::parser parser;
    simdjson::padded_string input;
    detail::Tree tree;
};

namespace {

// Walks an on-demand document once, in order, and records every element in a Tree.
class TreeBuilder {
public:
    TreeBuilder(detail::Tree& tree, int max_depth, std::size_t max_nodes)
        : m_tree(tree)
        , m_max_depth(max_depth)
        , m_max_nodes(std::min<std::size_t>(max_nodes, std::numeric_limits<std::uint32_t>::max()))
    {
    }

    template<typename V>
    error_code element(V& value, int depth, std::uint32_t& index)
    {
        if (depth > m_max_depth)
            return simdjson::DEPTH_ERROR;
        if (m_tree.nodes.size() >= m_max_nodes)
            return simdjson::CAPACITY;
        index = static_cast<std::uint32_t>(m_tree.nodes.size());
        m_tree.nodes.emplace_back();

        ondemand::json_type type {};
        if (auto error = value.type().get(type))
            return error;
        switch (type) {
        case ondemand::json_type::array: return array(value, depth, index);
        case ondemand::json_type::object: return object(value, depth, index);
        case ondemand::json_type::string: return string(value, index);
        case ondemand::json_type::number: return number(value, index);
        case ondemand::json_type::boolean: return boolean(value, index);
        case ondemand::json_type::null: return null(value, index);
        }
        return simdjson::TAPE_ERROR;
    }

private:
    template<typename V>
    error_code array(V& value, int depth, std::uint32_t index)
    {
        ondemand::array array;
        if (auto error = value.get_array().get(array))
            return error;
        std::size_t const mark = m_pending.size();
        for (auto item : array) {
            ondemand::value child;
            // NOLINTNEXTLINE(performance-move-const-arg): false positive, get() is &&-qualified.
            if (auto error = std::move(item).get(child))
                return error;
            std::uint32_t child_index = 0;
            if (auto error = element(child, depth + 1, child_index))
                return error;
            m_pending.push_back(child_index);
        }
        close(index, Kind::Array, mark);
        return simdjson::SUCCESS;
    }

    template<typename V>
    error_code object(V& value, int depth, std::uint32_t index)
    {
        ondemand::object object;
        if (auto error = value.get_object().get(object))
            return error;
        std::size_t const mark = m_pending.size();
        for (auto member : object) {
            ondemand::field field;
            if (auto error = std::move(member).get(field))
                return error;
            std::string_view name;
            if (auto error = field.unescaped_key().get(name))
                return error;
            ondemand::value child = field.value();
            std::uint32_t child_index = 0;
            if (auto error = element(child, depth + 1, child_index))
                return error;
            m_tree.nodes[child_index].key = name;
            m_pending.push_back(child_index);
        }
        close(index, Kind::Object, mark);
        return simdjson::SUCCESS;
    }

    template<typename V>
    error_code string(V& value, std::uint32_t index)
    {
        std::string_view text;
        if (auto error = value.get_string().get(text))
            return error;
        set_scalar(index, Kind::String, text);
        return simdjson::SUCCESS;
    }

    template<typename V>
    error_code number(V& value, std::uint32_t index)
    {
        // The token as written (it runs on over the whitespace after it); the on-demand API
        // checks number syntax only when a number is converted, so the grammar is checked here.
        std::string_view text;
        if (auto error = simdjson::simdjson_result<std::string_view>(value.raw_json_token()).get(text))
            return error;
        while (!text.empty()
               && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' || text.back() == '\r'))
            text.remove_suffix(1);
        if (!is_number_text(text))
            return simdjson::NUMBER_ERROR;
        set_scalar(index, Kind::Number, text);
        return simdjson::SUCCESS;
    }

    template<typename V>
    error_code boolean(V& value, std::uint32_t index)
    {
        std::string_view text;
        if (auto error = literal(value, text))
            return error;
        if (text != "true" && text != "false")
            return simdjson::T_ATOM_ERROR;
        set_scalar(index, text == "true" ? Kind::True : Kind::False, {});
        return simdjson::SUCCESS;
    }

    // Read from the token itself: the parser's own check of a null root is wrong when whitespace
    // follows it ("null " reads as not null).
    template<typename V>
    error_code null(V& value, std::uint32_t index)
    {
        std::string_view text;
        if (auto error = literal(value, text))
            return error;
        if (text != "null")
            return simdjson::N_ATOM_ERROR;
        set_scalar(index, Kind::Null, {});
        return simdjson::SUCCESS;
    }

    // The token as written, without the whitespace that follows it.
    template<typename V>
    static error_code literal(V& value, std::string_view& text)
    {
        if (auto error = simdjson::simdjson_result<std::string_view>(value.raw_json_token()).get(text))
            return error;
        while (!text.empty()
               && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' || text.back() == '\r'))
            text.remove_suffix(1);
        return simdjson::SUCCESS;
    }

    void set_scalar(std::uint32_t index, Kind kind, std::string_view text)
    {
        auto& node = m_tree.nodes[index];
        node.kind = kind;
        node.text = text;
    }

    // Moves the children gathered since `mark` into one contiguous slice of links.
    void close(std::uint32_t index, Kind kind, std::size_t mark)
    {
        auto& node = m_tree.nodes[index];
        node.kind = kind;
        node.first = static_cast<std::uint32_t>(m_tree.links.size());
        node.count = static_cast<std::uint32_t>(m_pending.size() - mark);
        m_tree.links.insert(m_tree.links.end(), m_pending.begin() + static_cast<std::ptrdiff_t>(mark), m_pending.end());
        m_pending.resize(mark);
    }

    detail::Tree& m_tree;
    int m_max_depth = 0;
    std::size_t m_max_nodes = 0;
    std::vector<std::uint32_t> m_pending;
};

ParseError to_parse_error(error_code error)
{
    switch (error) {
    case simdjson::EMPTY: return ParseError::Empty;
    case simdjson::DEPTH_ERROR: return ParseError::TooDeep;
    case simdjson::CAPACITY:
    case simdjson::MEMALLOC: return ParseError::TooLarge;
    default: return ParseError::Syntax;
    }
}

bool only_whitespace(std::string_view text) { return text.find_first_not_of(" \t\n\r") == std::string_view::npos; }

// Where a string that starts with the quote at `start` ends, one past its closing quote. The
// parser has already checked the string, so every backslash starts a complete escape.
std::size_t string_end(std::string_view text, std::size_t start)
{
    for (std::size_t at = start + 1; at < text.size(); ++at) {
        if (text[at] == '\\')
            ++at;
        else if (text[at] == '"')
            return at + 1;
    }
    return std::string_view::npos;
}

// How many characters the scalar root takes where it starts in the text.
std::size_t scalar_length(detail::Node const& root, std::string_view text, std::size_t start)
{
    switch (root.kind) {
    case Kind::True: return 4;
    case Kind::False: return 5;
    case Kind::Null: return 4;
    case Kind::Number: return root.text.size();
    case Kind::String: {
        std::size_t const end = string_end(text, start);
        return end == std::string_view::npos ? std::string_view::npos : end - start;
    }
    default: return std::string_view::npos;
    }
}

// Whether the input ends with the root value. An array or object root leaves the iterator at the
// end; a scalar root is measured from where it starts, and only whitespace may follow it (the
// on-demand parser reads a literal's first letters only, so "nullx" would otherwise pass).
bool nothing_after_root(ondemand::document& document, detail::Node const& root, std::string_view text)
{
    if (root.kind == Kind::Array || root.kind == Kind::Object)
        return document.current_location().error() == simdjson::OUT_OF_BOUNDS;
    std::size_t const start = text.find_first_not_of(" \t\n\r");
    std::size_t const length = scalar_length(root, text, start);
    if (length == std::string_view::npos || start + length > text.size())
        return false;
    return only_whitespace(text.substr(start + length));
}

}

char const* to_string(ParseError error)
{
    switch (error) {
    case ParseError::Empty: return "empty";
    case ParseError::Syntax: return "syntax error";
    case ParseError::TooDeep: return "nested too deep";
    case ParseError::TooLarge: return "too large";
    }
    return "unknown";
}

Document::Document(std::unique_ptr<Storage> storage) : m_storage(std::move(storage)) { }
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;
Document::~Document() = default;

Result<Document, ParseError> Document::parse(std::string_view text) { return parse(text, ParseLimits {}); }

Result<Document, ParseError> Document::parse(std::string_view text, ParseLimits limits)
{
    if (only_whitespace(text))
        return ParseError::Empty;
    if (text.size() > limits.max_bytes)
        return ParseError::TooLarge;

    auto storage = std::make_unique<Storage>();
    storage->input = simdjson::padded_string(text);
    // The builder enforces the depth limit itself; the parser's own bound sits just above it.
    if (storage->parser.allocate(text.size(), static_cast<std::size_t>(limits.max_depth) + 2) != simdjson::SUCCESS)
        return ParseError::TooLarge;

    ondemand::document document;
    if (auto error = storage->parser.iterate(storage->input).get(document))
        return to_parse_error(error);

    TreeBuilder builder(storage->tree, limits.max_depth, limits.max_nodes);
    std::uint32_t root = 0;
    if (auto error = builder.element(document, 1, root))
        return to_parse_error(error);
    if (!nothing_after_root(document, storage->tree.nodes[root], text))
        return ParseError::Syntax;
    return Document(std::move(storage));
}

Value Document::root() const { return Value(&m_storage->tree, 0); }

}
