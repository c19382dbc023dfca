// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "server/http/RequestTarget.h"

#include "platform/core/PercentEncoding.h"

namespace lumora::server {

// Parsing cuts off the query at the first "?", splits the path at "/" and only then decodes each
// piece, so an escape cannot add a separator. One bad segment refuses the whole target. Joining
// the accepted segments gives an empty string for "/" and "a/b" for "/a//b".
std::string RequestTarget::relative_path() const
{
    std::string path;
    for (auto const& segment : segments) {
        if (!path.empty()) {
            path += '/';
        }
        path += segment;
    }
    return path;
}

Result<RequestTarget, TargetError> RequestTarget::parse(std::string_view raw)
{
    if (raw.empty() || raw.front() != '/') {
        return TargetError::NotAPath;
    }
    RequestTarget target;
    std::string_view path = raw;
    if (auto const question = raw.find('?'); question != std::string_view::npos) {
        path = raw.substr(0, question);
        // A view into the caller's text, which must outlive the target.
        target.query = raw.substr(question + 1);
    }
    std::size_t start = 0;
    // For "/a/b" (size 4) the pieces are "", "a" and "b"; start is then 5 and the loop ends.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        std::string_view const encoded = path.substr(start, end - start);
        start = end + 1;
        if (encoded.empty()) {
            continue;
        }
        auto decoded = percent_decode(encoded, false);
        if (!decoded) {
            return TargetError::BadEscape;
        }
        std::string segment = std::move(*decoded);
        // These checks read the decoded text, so "%5C" is refused like a plain backslash.
        for (char c : segment) {
            if (c == '/') {
                return TargetError::EncodedSeparator;
            }
            if (c == '\0') {
                return TargetError::Nul;
            }
            if (c == '\\') {
                return TargetError::Backslash;
            }
        }
        if (segment == "." || segment == "..") {
            return TargetError::DotSegment;
        }
        target.segments.push_back(std::move(segment));
    }
    return target;
}

}
