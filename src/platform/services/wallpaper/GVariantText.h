#pragma once

#include "platform/core/Result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::services {

// Reads the text form of a D-Bus reply as gdbus prints it ("(uint32 2, [('DP-1', ...)], {'k': <1>})"):
// tuples, arrays, dictionaries, variants, strings, numbers (with or without their type word) and
// booleans; "@type" annotations are read over. Anything else (maybe values, byte strings, ...) is
// refused with the place where reading stopped: a reply we do not understand is never guessed at.
class GVariantText {
public:
    struct Value {
        enum class Kind { Tuple, Array, Dict, Variant, String, Number, Boolean };
        Kind kind = Kind::Tuple;
        std::vector<Value> items; // tuple and array elements, the variant's one value, a dict's keys and values in turn
        std::string text;         // a string's content, a number as written
        bool boolean = false;

        bool is(Kind k) const { return kind == k; }
        std::size_t size() const { return kind == Kind::Dict ? items.size() / 2 : items.size(); }
        // The tuple or array element, or nullptr past the end.
        Value const* at(std::size_t index) const { return index < items.size() ? &items[index] : nullptr; }
        // A dict's value for a string key, the variant around it taken off; nullptr when absent.
        Value const* member(std::string_view key) const;
        std::optional<std::int64_t> integer() const;
        std::optional<double> number() const;
        std::optional<std::string_view> string() const;
        std::optional<bool> flag() const;
    };

    static Result<Value, std::string> parse(std::string_view text);

    // `text` as a single-quoted string literal that gdbus reads back as exactly that text.
    static std::string quoted(std::string_view text);
};

}
