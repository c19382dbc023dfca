// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace lumora::text {

// The culture text operations follow, as BCP 47 tags ("en-US", "tr-TR"): one for sorting and one
// for upper and lower case, since the environment may set them apart.
struct Culture {
    std::string collation = "en-US";
    std::string casing = "en-US";

    bool operator==(Culture const&) const = default;
};

// The locale variables as the environment holds them; an empty text stands for unset.
struct LocaleVariables {
    std::string lc_all {};
    std::string lc_collate {};
    std::string lc_ctype {};
    std::string lang {};
};

// A POSIX locale name as a tag: "tr_TR.UTF-8" -> "tr-TR", "de_DE@euro" -> "de-DE". "C", "POSIX",
// an empty text or a name that is not a plausible tag give "en-US".
std::string locale_tag(std::string_view posix_name);

// LC_ALL when set; else LC_COLLATE for sorting and LC_CTYPE for casing; else LANG.
Culture culture_from_variables(LocaleVariables const& variables);
Culture culture_from_environment();

// The culture the text operations use. It starts from the environment on first use;
// set_current_culture pins it (the `locale` setting, tests) and reset_current_culture returns it
// to the environment's. UI thread only.
void set_current_culture(Culture culture);
Culture const& current_culture();
void reset_current_culture();

}
