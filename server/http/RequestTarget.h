// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Result.h"

#include <string>
#include <string_view>
#include <vector>

namespace lumora::server {

enum class TargetError {
    NotAPath,         // not in origin form ("/..."): absolute addresses, "*", empty
    BadEscape,        // "%" not followed by two hexadecimal digits
    EncodedSeparator, // "%2F": a slash inside a segment would change what the segments mean
    Nul,
    Backslash,
    DotSegment, // "." or ".." as a whole segment, after decoding
};

// A request target split into its path segments, each percent-decoded exactly once.
// "%252e" stays "%2e": one decoding, so a twice-encoded ".." is a plain name, not a step up.
// Empty segments ("//") are dropped, so a path can never begin at the file system's root.
struct RequestTarget {
    std::vector<std::string> segments;
    std::string_view query; // the raw text after "?", if any

    // The segments joined by "/": a path relative to a folder, never absolute.
    std::string relative_path() const;

    static Result<RequestTarget, TargetError> parse(std::string_view raw);
};

}
