// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/text/IcuLocale.h"

namespace lumora::text {

// Turns a language tag into an ICU locale, giving en-US when ICU reports an error or a bogus
// locale.
icu::Locale icu_locale(std::string const& tag)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::forLanguageTag(tag, status);
    if (U_FAILURE(status) || locale.isBogus())
        return icu::Locale("en", "US");
    return locale;
}

}
