// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <unicode/locid.h>

#include <string>

namespace lumora::text {

// The ICU locale of a BCP 47 tag; en-US when ICU cannot read the tag.
icu::Locale icu_locale(std::string const& tag);

}
