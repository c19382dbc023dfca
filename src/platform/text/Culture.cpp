// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/text/Culture.h"

#include <cstdlib>
#include <optional>

namespace lumora::text {

namespace {

// Works out the language tags that sorting and casing follow and holds the current choice. The
// environment variables are gathered into LocaleVariables, one name is picked for each purpose,
// and locale_tag turns it into a hyphenated tag or the fallback. The result sits in one optional
// slot, where empty means not worked out yet: current_culture fills it on demand,
// set_current_culture overwrites it and reset_current_culture empties it.
char const* const fallback_tag = "en-US";

std::string variable(char const* name)
{
    char const* value = std::getenv(name);
    // getenv gives null for an unset variable, which a std::string must not be built from; unset
    // and empty become the same here.
    return value ? value : "";
}

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_alnum(char c) { return is_alpha(c) || (c >= '0' && c <= '9'); }

// Language letters, then subtags of letters and digits, separated by '-'.
bool plausible_tag(std::string_view tag)
{
    std::size_t at = 0;
    while (at < tag.size() && is_alpha(tag[at]))
        ++at;
    if (at < 2 || at > 8)
        return false;
    while (at < tag.size()) {
        if (tag[at] != '-')
            return false;
        // Steps over the hyphen, so "en-US" has its subtag from 3 to 5, while "en-" leaves at
        // equal to start and is refused.
        std::size_t const start = ++at;
        while (at < tag.size() && is_alnum(tag[at]))
            ++at;
        if (at == start || at - start > 8)
            return false;
    }
    return true;
}

// Returns a reference to one of its arguments, so both must outlive its use.
std::string const& first_set(std::string const& a, std::string const& b) { return a.empty() ? b : a; }

std::optional<Culture>& current_slot()
{
    static std::optional<Culture> current;
    return current;
}

}

std::string locale_tag(std::string_view posix_name)
{
    std::string_view name = posix_name;
    name = name.substr(0, name.find('@'));
    name = name.substr(0, name.find('.'));
    if (name.empty() || name == "C" || name == "POSIX")
        return fallback_tag;
    std::string tag(name);
    for (char& c : tag) {
        if (c == '_')
            c = '-';
    }
    return plausible_tag(tag) ? tag : fallback_tag;
}

Culture culture_from_variables(LocaleVariables const& variables)
{
    // A set LC_ALL decides both tags even when it is unusable: "C" gives the fallback twice and
    // LANG is not consulted.
    if (!variables.lc_all.empty()) {
        std::string const tag = locale_tag(variables.lc_all);
        return { tag, tag };
    }
    return {
        .collation = locale_tag(first_set(variables.lc_collate, variables.lang)),
        .casing = locale_tag(first_set(variables.lc_ctype, variables.lang)),
    };
}

Culture culture_from_environment()
{
    return culture_from_variables({
        .lc_all = variable("LC_ALL"),
        .lc_collate = variable("LC_COLLATE"),
        .lc_ctype = variable("LC_CTYPE"),
        .lang = variable("LANG"),
    });
}

void set_current_culture(Culture culture) { current_slot() = std::move(culture); }

// The reference points into the slot, so a later set changes what it reads and a reset leaves it
// dangling.
Culture const& current_culture()
{
    auto& slot = current_slot();
    if (!slot)
        slot = culture_from_environment();
    return *slot;
}

void reset_current_culture() { current_slot().reset(); }

}
