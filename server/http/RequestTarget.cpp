#include "server/http/RequestTarget.h"

namespace lumora::server {

namespace {

int hex_value(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}

bool percent_decode(std::string_view text, bool plus_is_space, std::string& out)
{
    out.clear();
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char const c = text[i];
        if (c == '%') {
            if (i + 2 >= text.size()) {
                return false;
            }
            int const high = hex_value(text[i + 1]);
            int const low = hex_value(text[i + 2]);
            if (high < 0 || low < 0) {
                return false;
            }
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else if (c == '+' && plus_is_space) {
            out += ' ';
        } else {
            out += c;
        }
    }
    return true;
}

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
        target.query = raw.substr(question + 1);
    }
    std::size_t start = 0;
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
        std::string segment;
        if (!percent_decode(encoded, false, segment)) {
            return TargetError::BadEscape;
        }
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
