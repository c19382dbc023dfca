// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "host/RichText.h"

#include <charconv>

namespace lumora::host {

namespace {

// Splits text with inline style tags into runs that each carry one style. The scanner tries each
// bracketed piece as a tag on a copy of the current style; if it is known, the text gathered so
// far becomes a run in the old style before the new one takes over. Bold and italic are counted
// and colours stacked, so nested tags unwind in step.
std::optional<engine::Color> parse_hex_color(std::string_view hex)
{
    if (hex.size() != 6 && hex.size() != 8)
        return std::nullopt;
    unsigned value = 0;
    auto [end, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), value, 16);
    // from_chars stops quietly at the first character that is no hex digit, so "12345G" is caught
    // by the end check, not by ec.
    if (ec != std::errc {} || end != hex.data() + hex.size())
        return std::nullopt;
    // Six digits get a full alpha byte at the low end: FF8000 becomes 0xFF8000FF, the same layout
    // as eight digits.
    if (hex.size() == 6)
        value = (value << 8) | 0xFF;
    return engine::Color { static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
                           static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value) };
}

struct Style {
    int bold = 0;
    int italic = 0;
    std::vector<engine::Color> colors;
};

// Applies a tag to the style; false when the text between < and > is no tag we know.
bool apply_tag(std::string_view tag, Style& style)
{
    if (tag == "b") {
        ++style.bold;
    } else if (tag == "/b") {
        if (style.bold == 0)
            return false;
        --style.bold;
    } else if (tag == "i") {
        ++style.italic;
    } else if (tag == "/i") {
        if (style.italic == 0)
            return false;
        --style.italic;
    } else if (tag.starts_with("color=#")) {
        auto color = parse_hex_color(tag.substr(7));
        if (!color)
            return false;
        style.colors.push_back(*color);
    } else if (tag == "/color") {
        if (style.colors.empty())
            return false;
        style.colors.pop_back();
    } else {
        return false;
    }
    return true;
}

}

std::vector<TextRun> parse_rich_text(std::string_view text, bool bold)
{
    std::vector<TextRun> runs;
    Style style;
    std::string pending;
    auto flush = [&] {
        if (pending.empty())
            return;
        TextRun run { std::move(pending), bold || style.bold > 0, style.italic > 0, std::nullopt };
        if (!style.colors.empty())
            run.color = style.colors.back();
        // A tag pair with nothing inside leaves the style as it was, so "a", b, /b, "b" joins into
        // one run "ab".
        if (!runs.empty() && runs.back().bold == run.bold && runs.back().italic == run.italic
            && runs.back().color == run.color)
            runs.back().text += run.text;
        else
            runs.push_back(std::move(run));
        // A moved-from string has no promised content, so it is emptied before more text is
        // gathered.
        pending.clear();
    };
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            auto close = text.find('>', i + 1);
            if (close != std::string_view::npos) {
                std::string_view tag = text.substr(i + 1, close - i - 1);
                // Tried on a copy: flush() must still see the old style, and may run only once the
                // tag is known to be good.
                Style trial = style;
                if (apply_tag(tag, trial)) {
                    flush();
                    style = std::move(trial);
                    i = close + 1;
                    continue;
                }
            }
        }
        // Only the bracket itself becomes text, so a real tag right behind a stray bracket is
        // still found.
        pending += text[i];
        ++i;
    }
    flush();
    return runs;
}

}
