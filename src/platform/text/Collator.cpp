// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/text/Collator.h"

#include "platform/text/IcuLocale.h"

#include <unicode/coll.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <numeric>

namespace lumora::text {

namespace {

// Orders UTF-8 texts by the rules of a locale through ICU. The constructor tries the wanted
// locale, then the root one, and can still end with a null collator, so compare and sort test for
// that first and fall back to byte order. compare asks ICU about a single pair, while sort
// computes one sort key per text and orders the keys. sort_key does not test the collator itself:
// it relies on sort having done so.
std::unique_ptr<icu::Collator> make_collator(icu::Locale const& locale)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(locale, status));
    // ICU warnings count as success, so a locale served by fallback data still gets its collator;
    // an error gives null.
    return U_SUCCESS(status) ? std::move(collator) : nullptr;
}

}

Collator::Collator(std::string const& locale) : m_collator(make_collator(icu_locale(locale)))
{
    if (!m_collator)
        m_collator = make_collator(icu::Locale::getRoot());
}

// The destructor and moves are defined here because the header only forward-declares
// icu::Collator, and unique_ptr needs the complete type to delete it.
Collator::~Collator() = default;
Collator::Collator(Collator&&) noexcept = default;
Collator& Collator::operator=(Collator&&) noexcept = default;

int Collator::compare(std::string_view a, std::string_view b) const
{
    if (!m_collator)
        return a.compare(b);
    UErrorCode status = U_ZERO_ERROR;
    UCollationResult const result
        = m_collator->compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                                  icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
    if (U_FAILURE(status))
        return a.compare(b);
    return result == UCOL_LESS ? -1 : result == UCOL_GREATER ? 1 : 0;
}

// Sort keys compare byte by byte exactly as the collator compares the texts.
std::string Collator::sort_key(std::string_view text) const
{
    icu::UnicodeString const unicode
        = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    // 64 bytes is a first guess. getSortKey returns the length it needs even when the buffer is
    // too short: for 100, the key grows to 100 and a second call fills it.
    std::string key(64, '\0');
    int32_t length
        = m_collator->getSortKey(unicode, reinterpret_cast<uint8_t*>(key.data()), static_cast<int32_t>(key.size()));
    if (length > static_cast<int32_t>(key.size())) {
        key.resize(static_cast<std::size_t>(length));
        length = m_collator->getSortKey(unicode, reinterpret_cast<uint8_t*>(key.data()), length);
    }
    key.resize(static_cast<std::size_t>(std::max(length, 0)));
    return key;
}

void Collator::sort(std::vector<std::string>& texts) const
{
    if (!m_collator) {
        std::stable_sort(texts.begin(), texts.end());
        return;
    }
    // One key per text instead of a collation per comparison.
    std::vector<std::string> keys;
    keys.reserve(texts.size());
    for (auto const& text : texts)
        keys.push_back(sort_key(text));
    std::vector<std::size_t> order(texts.size());
    std::iota(order.begin(), order.end(), std::size_t { 0 });
    // std::string compares its characters as unsigned bytes, which is the order sort keys are made
    // for. Sorting indices leaves texts and keys paired: keys "b", "a" give the order 1, 0.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });

    std::vector<std::string> sorted;
    sorted.reserve(texts.size());
    // order holds each index once, so no text is moved from twice.
    for (std::size_t index : order)
        sorted.push_back(std::move(texts[index]));
    texts = std::move(sorted);
}

}
