/*
 * Parses GVariant text by recursive descent into a tree of values that own their text, and writes
 * strings back as literals. A Reader makes one forward pass: read looks at the first character of
 * a value and hands over to the method for that form, and containers call read again for their
 * items. A failure stores its message in m_error and travels up as false until document turns it
 * into the Result's error. The accessors then answer by kind, with nullopt or nullptr on a
 * mismatch, so callers can probe a reply without checking kinds first.
 */
#include "platform/services/wallpaper/GVariantText.h"

#include <charconv>
#include <cmath>

namespace lumora::services {

namespace {

// Counts the containers around a value. The outermost value has depth 0, so one at depth 64 is
// still read and one at depth 65 is refused.
constexpr int max_depth = 64;

using Value = GVariantText::Value;

// Plain comparisons do not depend on the locale and are defined for negative chars, so the bytes
// of a UTF-8 sequence fall in none of these classes.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The type words gdbus writes before a number that is not an int32 or a double.
bool is_number_word(std::string_view word)
{
    for (char const* known : { "byte", "int16", "uint16", "int32", "uint32", "int64", "uint64", "double", "handle" }) {
        if (word == known)
            return true;
    }
    return false;
}

// Expects a code of at most 0x10FFFF, which the caller checks. The lead byte carries the high bits
// and each further byte six more: 0xE9 gives 0xC0 | 3 and 0x80 | 0x29, the bytes C3 A9.
void append_utf8(std::string& out, std::uint32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Serves one text once, since m_at only moves forward. A reading method that returns true leaves
// m_at just after what it took; one that returns false has set m_error, and the half-filled value
// must be dropped.
class Reader {
public:
    explicit Reader(std::string_view text) : m_text(text) { }

    // The whole text has to be one value. White space after it, such as a closing newline, is
    // accepted, but any other remainder is an error.
    Result<Value, std::string> document()
    {
        Value value;
        if (!read(value, 0))
            return m_error;
        skip_space();
        if (m_at != m_text.size())
            return fail_text("text after the value");
        return value;
    }

private:
    // Fills `out` in place and expects it freshly made, because the branches append to its items
    // and text and do not clear them first.
    bool read(Value& out, int depth)
    {
        if (depth > max_depth)
            return fail("nested too deeply");
        skip_space();
        if (m_at >= m_text.size())
            return fail("the text ends where a value should be");
        char c = m_text[m_at];
        // An annotation yields no value itself, so the value after it is read into the same `out`
        // at the same depth: "@as []" becomes an empty array.
        if (c == '@') {
            skip_type();
            return read(out, depth);
        }
        if (c == '(')
            return list(out, Value::Kind::Tuple, ')', depth);
        if (c == '[')
            return list(out, Value::Kind::Array, ']', depth);
        if (c == '{')
            return dict(out, depth);
        if (c == '<') {
            ++m_at;
            out.kind = Value::Kind::Variant;
            // A variant that was read holds exactly one item, which member() relies on when it
            // takes the front one.
            out.items.emplace_back();
            if (!read(out.items.back(), depth + 1))
                return false;
            return expect('>');
        }
        if (c == '\'' || c == '"')
            return string(out);
        if (is_digit(c) || c == '-' || c == '+' || c == '.')
            return number(out);
        if (is_letter(c))
            return word(out);
        return fail("unexpected character");
    }

    // Called with m_at on the opening bracket. The item is added before it is read, and the
    // reference to it stays valid because the nested read grows only the item's own vectors.
    bool list(Value& out, Value::Kind kind, char close, int depth)
    {
        ++m_at;
        out.kind = kind;
        skip_space();
        if (peek(close)) {
            ++m_at;
            return true;
        }
        while (true) {
            out.items.emplace_back();
            if (!read(out.items.back(), depth + 1))
                return false;
            skip_space();
            if (peek(close)) {
                ++m_at;
                return true;
            }
            if (!expect(','))
                return false;
            skip_space();
            // A one-element tuple is written "(v,)".
            if (kind == Value::Kind::Tuple && peek(close) && out.items.size() == 1) {
                ++m_at;
                return true;
            }
        }
    }

    // Keys and values go into one flat vector, so {'a': 1, 'b': 2} gives four items with the keys
    // at 0 and 2. A dictionary read to its end has an even count, and the key may be of any kind.
    bool dict(Value& out, int depth)
    {
        ++m_at;
        out.kind = Value::Kind::Dict;
        skip_space();
        if (peek('}')) {
            ++m_at;
            return true;
        }
        while (true) {
            out.items.emplace_back();
            if (!read(out.items.back(), depth + 1))
                return false;
            skip_space();
            if (!expect(':'))
                return false;
            out.items.emplace_back();
            if (!read(out.items.back(), depth + 1))
                return false;
            skip_space();
            if (peek('}')) {
                ++m_at;
                return true;
            }
            if (!expect(','))
                return false;
        }
    }

    // Called with m_at on the opening quote. Only that same quote ends the string, so the other
    // kind is plain content.
    bool string(Value& out)
    {
        char quote = m_text[m_at++];
        out.kind = Value::Kind::String;
        while (m_at < m_text.size()) {
            char c = m_text[m_at++];
            if (c == quote)
                return true;
            if (c != '\\') {
                out.text += c;
                continue;
            }
            if (m_at >= m_text.size())
                break;
            char e = m_text[m_at++];
            switch (e) {
            case 'n': out.text += '\n'; break;
            case 't': out.text += '\t'; break;
            case 'r': out.text += '\r'; break;
            case 'b': out.text += '\b'; break;
            case 'f': out.text += '\f'; break;
            case 'v': out.text += '\v'; break;
            case 'a': out.text += '\a'; break;
            case 'u':
            case 'U': {
                std::size_t digits = e == 'u' ? 4 : 8;
                // Checked before from_chars gets its pointers, which would otherwise run past the
                // end of the text.
                if (m_at + digits > m_text.size())
                    return fail("a short \\u escape");
                std::uint32_t code = 0;
                auto [end, ec] = std::from_chars(m_text.data() + m_at, m_text.data() + m_at + digits, code, 16);
                if (ec != std::errc() || end != m_text.data() + m_at + digits || code > 0x10FFFF)
                    return fail("a bad \\u escape");
                append_utf8(out.text, code);
                m_at += digits;
                break;
            }
            default:
                if (is_letter(e) || is_digit(e))
                    return fail("an unknown escape");
                out.text += e; // \\ \' \" and other punctuation stand for themselves
            }
        }
        return fail("a string that does not end");
    }

    // Also called after a type word, when no digit need follow. The text is then empty or a lone
    // sign, and the check below refuses it.
    bool number(Value& out)
    {
        std::size_t start = m_at;
        if (peek('-') || peek('+'))
            ++m_at;
        // Takes a generous run of characters and leaves the verdict to out.number(), so "1.2.3" is
        // taken whole and then refused. An inner sign counts only after an exponent letter, as in
        // "1e-5". A leading sign has been passed already, so m_at - 1 is never before the text.
        while (m_at < m_text.size()
               && (is_digit(m_text[m_at]) || m_text[m_at] == '.' || m_text[m_at] == 'e' || m_text[m_at] == 'E'
                   || m_text[m_at] == 'x' || (m_text[m_at] >= 'a' && m_text[m_at] <= 'f')
                   || ((m_text[m_at] == '-' || m_text[m_at] == '+')
                       && (m_text[m_at - 1] == 'e' || m_text[m_at - 1] == 'E'))))
            ++m_at;
        out.kind = Value::Kind::Number;
        out.text = std::string(m_text.substr(start, m_at - start));
        if (!out.number())
            return fail_at(start, "not a number");
        return true;
    }

    // Type words leave no trace in the result: "uint32 2" becomes a number with the text "2", and
    // an object path becomes a plain string.
    bool word(Value& out)
    {
        std::size_t start = m_at;
        while (m_at < m_text.size() && (is_letter(m_text[m_at]) || is_digit(m_text[m_at])))
            ++m_at;
        std::string_view w = m_text.substr(start, m_at - start);
        if (w == "true" || w == "false") {
            out.kind = Value::Kind::Boolean;
            out.boolean = w == "true";
            return true;
        }
        if (is_number_word(w)) {
            skip_space();
            return number(out);
        }
        if (w == "objectpath" || w == "signature") {
            skip_space();
            if (!peek('\'') && !peek('"'))
                return fail("a path without its string");
            return string(out);
        }
        // Reported at the start of the word, since m_at has already moved past it.
        return fail_at(start, "a value of a kind this reader does not take (" + std::string(w) + ")");
    }

    void skip_type()
    {
        ++m_at;
        while (m_at < m_text.size() && !is_space(m_text[m_at]))
            ++m_at;
    }

    void skip_space()
    {
        while (m_at < m_text.size() && is_space(m_text[m_at]))
            ++m_at;
    }

    // False at the end of the text, so callers need no bounds check of their own.
    bool peek(char c) const { return m_at < m_text.size() && m_text[m_at] == c; }

    bool expect(char c)
    {
        skip_space();
        if (!peek(c))
            return fail(std::string("expected \"") + c + "\"");
        ++m_at;
        return true;
    }

    bool fail(std::string what) { return fail_at(m_at, std::move(what)); }
    // Positions are told from 1, so a fault at index 0 reads "at character 1". The result is
    // always false, which lets a method fail and return in one statement.
    bool fail_at(std::size_t at, std::string what)
    {
        m_error = what + " at character " + std::to_string(at + 1);
        return false;
    }
    Result<Value, std::string> fail_text(std::string what)
    {
        fail(std::move(what));
        return m_error;
    }

    // A view of the caller's text, which must outlive the reader.
    std::string_view m_text;
    std::size_t m_at = 0;
    std::string m_error;
};

}

// Scans in order, so the first of two equal keys wins. A key that is not a string gives nullopt
// and matches nothing. Only one layer of variant is taken off, and the pointer is into this
// value's own items, so it is good only as long as they are.
Value const* GVariantText::Value::member(std::string_view key) const
{
    if (kind != Kind::Dict)
        return nullptr;
    for (std::size_t i = 0; i + 1 < items.size(); i += 2) {
        if (items[i].string() == key) {
            Value const* value = &items[i + 1];
            return value->is(Kind::Variant) ? &value->items.front() : value;
        }
    }
    return nullptr;
}

// Gives nullopt for a fraction, an exponent or a number beyond int64. The sign and "0x" are cut
// off first, because from_chars takes no plus sign and no prefix: "-0x10" is read as 10 in base 16
// and comes back as -16.
std::optional<std::int64_t> GVariantText::Value::integer() const
{
    if (kind != Kind::Number)
        return std::nullopt;
    std::string_view digits = text;
    int base = 10;
    bool negative = digits.starts_with('-');
    if (negative || digits.starts_with('+'))
        digits.remove_prefix(1);
    if (digits.starts_with("0x")) {
        digits.remove_prefix(2);
        base = 16;
    }
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty())
        return std::nullopt;
    return negative ? -value : value;
}

// Tries integer() first, which also covers hexadecimal. A uint64 too large for int64, such as
// 18446744073709551615, has no integer() but still arrives here as a rounded double.
std::optional<double> GVariantText::Value::number() const
{
    if (kind != Kind::Number)
        return std::nullopt;
    if (auto whole = integer())
        return static_cast<double>(*whole);
    if (text.find('x') != std::string::npos)
        return std::nullopt;
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The view points into this value's text and must not outlive it.
std::optional<std::string_view> GVariantText::Value::string() const
{
    if (kind != Kind::String)
        return std::nullopt;
    return text;
}

std::optional<bool> GVariantText::Value::flag() const
{
    if (kind != Kind::Boolean)
        return std::nullopt;
    return boolean;
}

Result<GVariantText::Value, std::string> GVariantText::parse(std::string_view text) { return Reader(text).document(); }

// A quote or backslash gets a backslash before it, and a newline becomes the two characters \n,
// which keeps the literal on one line: it's turns into 'it\'s'.
std::string GVariantText::quoted(std::string_view text)
{
    std::string out = "'";
    for (char c : text) {
        if (c == '\'' || c == '\\')
            out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out + "'";
}

}
