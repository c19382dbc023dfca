// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/text/Casing.h"

#include "platform/text/Culture.h"
#include "platform/text/IcuLocale.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <memory>
#include <vector>

namespace lumora::text {

namespace {

// Break iterators are costly to build; each thread keeps one of each kind. They hold no
// culture: word boundaries are taken under en-US, graphemes are the same everywhere.
icu::BreakIterator* word_iterator()
{
    // Built on a thread's first call. If ICU cannot make it, the null stays for the life of that
    // thread, so callers must check for it.
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(
            icu::BreakIterator::createWordInstance(icu::Locale("en", "US"), status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    return iterator.get();
}

icu::BreakIterator* character_iterator()
{
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    return iterator.get();
}

std::string to_utf8(icu::UnicodeString const& text)
{
    std::string out;
    text.toUTF8String(out);
    return out;
}

// At least one cased letter, and every cased letter a capital.
bool all_capitals(icu::UnicodeString const& word)
{
    bool cased = false;
    // Steps by code point, so a letter stored as a surrogate pair is tested once, as a whole.
    for (int32_t at = 0; at < word.length(); at = word.moveIndex32(at, 1)) {
        UChar32 const c = word.char32At(at);
        // Digits and signs do not decide: "MP3" counts as all capitals, while "123" has no cased
        // letter and gives false.
        if (!u_hasBinaryProperty(c, UCHAR_CASED))
            continue;
        if (!u_hasBinaryProperty(c, UCHAR_UPPERCASE))
            return false;
        cased = true;
    }
    return cased;
}

// A stretch of text from start up to but not including end, in UTF-16 units; word is false for
// spaces and punctuation.
struct Segment {
    int32_t start = 0;
    int32_t end = 0;
    bool word = false;
};

// Collects all boundaries before any casing is done, because title_case_en_us() passes the same
// iterator to toTitle(), which sets it to another text and loses its place. The rule status
// describes the stretch ending at the boundary just returned, so it is read before next() moves
// on.
std::vector<Segment> word_segments(icu::BreakIterator& iterator, icu::UnicodeString const& text)
{
    std::vector<Segment> segments;
    iterator.setText(text);
    int32_t start = iterator.first();
    for (int32_t end = iterator.next(); end != icu::BreakIterator::DONE; start = end, end = iterator.next())
        segments.push_back({ start, end, iterator.getRuleStatus() >= UBRK_WORD_NONE_LIMIT });
    return segments;
}

}

// Cases each word on its own and copies the stretches between words unchanged: "hello NASA, wORLD"
// gives "Hello NASA, World". Words already in capitals are kept as they are. Without an iterator
// the input is returned unchanged.
std::string title_case_en_us(std::string_view utf8)
{
    icu::UnicodeString const text
        = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    icu::BreakIterator* iterator = word_iterator();
    if (!iterator)
        return std::string(utf8);
    icu::Locale const en_us("en", "US");
    icu::UnicodeString result;
    for (Segment const& segment : word_segments(*iterator, text)) {
        icu::UnicodeString word(text, segment.start, segment.end - segment.start);
        if (segment.word && !all_capitals(word)) {
            // One word at a time: the iterator sees only this word, so the first cased letter
            // goes to title case and everything after it to lower case.
            word.toTitle(iterator, en_us, U_TITLECASE_ADJUST_TO_CASED);
        }
        result += word;
    }
    return to_utf8(result);
}

// Follows the current culture's casing locale, unlike title_case_en_us(): under Turkish rules "i"
// becomes "İ", elsewhere "I".
std::string to_upper(std::string_view utf8)
{
    icu::UnicodeString text
        = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    return to_utf8(text.toUpper(icu_locale(current_culture().casing)));
}

// Uses the same locale as to_upper(); under Turkish rules "I" becomes the dotless "ı".
std::string to_lower(std::string_view utf8)
{
    icu::UnicodeString text
        = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    return to_utf8(text.toLower(icu_locale(current_culture().casing)));
}

// Treats the whole text as one unit, not word by word: "hELLO wORLD" gives "Hello world".
std::string upper_first(std::string_view utf8)
{
    if (utf8.empty())
        return {};
    icu::UnicodeString const text
        = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    // The first code point is the fallback split, used when there is no iterator.
    int32_t split = text.moveIndex32(0, 1);
    if (icu::BreakIterator* iterator = character_iterator()) {
        iterator->setText(text);
        iterator->first();
        // The end of the first grapheme, so an "e" followed by a combining accent stays together
        // in the first part.
        if (int32_t const next = iterator->next(); next != icu::BreakIterator::DONE)
            split = next;
    }
    icu::Locale const locale = icu_locale(current_culture().casing);
    // Both parts are cut before either is cased, since casing can change the length: "ß" becomes
    // "SS", and split would no longer fit.
    icu::UnicodeString first(text, 0, split);
    icu::UnicodeString rest(text, split);
    first.toUpper(locale);
    rest.toLower(locale);
    return to_utf8(first + rest);
}

}
