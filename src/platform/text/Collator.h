// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/text/Culture.h"

#include <unicode/uversion.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

U_NAMESPACE_BEGIN
class Collator;
U_NAMESPACE_END

namespace lumora::text {

// Culture-aware text order (alphabetical, not by character codes). The ICU collator is built once
// per Collator, since building it is costly; keep one and reuse it. When ICU has no collator for
// the culture the root order is used, and without ICU data at all, byte order.
class Collator {
public:
    explicit Collator(std::string const& locale = current_culture().collation);
    ~Collator();
    Collator(Collator&&) noexcept;
    Collator& operator=(Collator&&) noexcept;

    // Below zero, zero or above zero, as a sorts before, with or after b.
    int compare(std::string_view a, std::string_view b) const;
    bool less(std::string_view a, std::string_view b) const { return compare(a, b) < 0; }
    // Ascending; texts that compare equal keep their order.
    void sort(std::vector<std::string>& texts) const;

private:
    std::string sort_key(std::string_view text) const;

    std::unique_ptr<icu::Collator> m_collator;
};

}
