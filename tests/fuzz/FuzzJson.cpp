// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The JSON reader against simdjson's DOM parser (the two must agree on what is JSON), and a
// write/read round trip of everything it accepts.
#include "FuzzCheck.h"
#include "platform/json/Document.h"
#include "platform/json/WriteValue.h"
#include "platform/json/Writer.h"

#include <simdjson.h>

#include <string>

using namespace lumora;

namespace {

// How the DOM parser sees the root: its kind and how many children it has.
struct Shape {
    int kind = -1;
    std::size_t count = 0;
};

std::string written(json::Value value)
{
    json::Writer writer;
    json::write_value(writer, value);
    return writer.text();
}

}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string_view const text = fuzz::as_text(data, size);
    json::ParseLimits const limits { .max_bytes = 1 << 20, .max_depth = 64, .max_nodes = 1 << 16 };
    auto ours = json::Document::parse(text, limits);

    simdjson::dom::parser parser;
    simdjson::dom::element theirs;
    simdjson::error_code const their_error = parser.parse(simdjson::padded_string(text)).get(theirs);

    if (!ours) {
        // Ours has tighter bounds; anything else it refuses must be refused by the DOM as well.
        if (ours.error() != json::ParseError::TooDeep && ours.error() != json::ParseError::TooLarge)
            FUZZ_REQUIRE(their_error != simdjson::SUCCESS);
        return 0;
    }
    // Numbers are kept as written, so a number beyond double or int64 is still JSON here.
    FUZZ_REQUIRE(their_error == simdjson::SUCCESS || their_error == simdjson::NUMBER_ERROR);
    json::Value const root = ours->root();
    if (their_error == simdjson::SUCCESS) {
        if (theirs.is_array()) {
            FUZZ_REQUIRE(root.is_array());
            FUZZ_REQUIRE(root.size() == simdjson::dom::array(theirs).size());
        } else if (theirs.is_object()) {
            FUZZ_REQUIRE(root.is_object());
            FUZZ_REQUIRE(root.size() == simdjson::dom::object(theirs).size());
        } else if (theirs.is_null()) {
            FUZZ_REQUIRE(root.is_null());
        } else if (theirs.is_string()) {
            FUZZ_REQUIRE(root.is_string());
            FUZZ_REQUIRE(root.text_form() == std::string(std::string_view(theirs)));
        }
    }

    // What the writer makes of it reads back to the same text.
    std::string const once = written(root);
    auto again = json::Document::parse(once, { .max_bytes = 8 << 20, .max_depth = 64, .max_nodes = 1 << 16 });
    FUZZ_REQUIRE(again.ok());
    FUZZ_REQUIRE(written(again->root()) == once);
    return 0;
}
