// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/text/Culture.h"

#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

namespace lumora::text {
namespace {

// Turns POSIX locale names into language tags and chooses the culture for collation and for casing
// from the locale variables. The first two tests call plain functions on tables of input. The last
// one changes the real environment and the process-wide current culture, so it has to restore
// both.
TEST(Culture, LocaleNamesBecomeTags)
{
    // The encoding after "." and the modifier after "@" are dropped, and "_" becomes "-". C,
    // POSIX, an empty name and names that do not look like a locale give en-US.
    struct Case {
        char const* name;
        char const* tag;
    } const cases[] = {
        { "tr_TR.UTF-8", "tr-TR" },
        { "de_DE@euro", "de-DE" },
        { "sr_RS.UTF-8@latin", "sr-RS" },
        { "en_GB", "en-GB" },
        { "fr", "fr" },
        { "C", "en-US" },
        { "C.UTF-8", "en-US" },
        { "POSIX", "en-US" },
        { "", "en-US" },
        { "../../etc", "en-US" },
        { "x", "en-US" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(locale_tag(c.name), c.tag) << c.name;
}

TEST(Culture, VariablesInTheirOrder)
{
    // In the expected pair collation comes first and casing second. LC_ALL overrides both, even as
    // "C", which does not fall through to LANG.
    struct Case {
        char const* name;
        LocaleVariables variables;
        Culture expected;
    } const cases[] = {
        { "nothing set", {}, { "en-US", "en-US" } },
        { "LANG only", { .lang = "tr_TR.UTF-8" }, { "tr-TR", "tr-TR" } },
        { "LC_ALL wins",
          { .lc_all = "de_DE.UTF-8", .lc_collate = "tr_TR", .lc_ctype = "tr_TR", .lang = "fr_FR" },
          { "de-DE", "de-DE" } },
        { "LC_ALL=C wins too", { .lc_all = "C", .lang = "tr_TR" }, { "en-US", "en-US" } },
        { "collate and ctype apart",
          { .lc_collate = "sv_SE", .lc_ctype = "tr_TR", .lang = "fr_FR" },
          { "sv-SE", "tr-TR" } },
        { "LANG fills the unset one", { .lc_ctype = "tr_TR", .lang = "fr_FR" }, { "fr-FR", "tr-TR" } },
        { "POSIX LANG", { .lang = "POSIX" }, { "en-US", "en-US" } },
    };
    for (auto const& c : cases)
        EXPECT_EQ(culture_from_variables(c.variables), c.expected) << c.name;
}

TEST(Culture, CurrentStartsFromTheEnvironmentAndCanBePinned)
{
    // All four variables are fixed, since an LC_ALL from the developer's shell would override the
    // two under test.
    lumora::testing::ScopedEnv all("LC_ALL", std::nullopt);
    lumora::testing::ScopedEnv collate("LC_COLLATE", std::nullopt);
    lumora::testing::ScopedEnv ctype("LC_CTYPE", "tr_TR.UTF-8");
    lumora::testing::ScopedEnv lang("LANG", "C.UTF-8");
    // Must follow the changes above, so that the culture is read from them.
    reset_current_culture();
    EXPECT_EQ(current_culture(), (Culture { "en-US", "tr-TR" }));
    set_current_culture({ "sv-SE", "sv-SE" });
    EXPECT_EQ(current_culture().collation, "sv-SE");
    // Drops the pinned value and goes back to the environment.
    reset_current_culture();
    EXPECT_EQ(current_culture().casing, "tr-TR");
    // Leaves the default behind, not the Turkish casing read above, for tests that run later in
    // this process.
    set_current_culture({});
}

}
}
