// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "server/http/MaintainerToken.h"

#include "platform/core/Trim.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace lumora::server {

namespace {

constexpr std::size_t max_token_file_bytes = 64 * 1024;

bool equal_in_constant_time(std::string_view given, std::string_view expected)
{
    // Every byte of the given text is looked at whatever it holds; only the lengths (which the
    // caller knows anyway) shape the loop.
    unsigned difference = given.size() == expected.size() ? 0u : 1u;
    for (std::size_t i = 0; i < given.size(); ++i) {
        // The index wraps round, so a given text longer than the token stays within it; the empty
        // case is split off because a modulo by zero is undefined.
        unsigned char const want = expected.empty() ? 0 : static_cast<unsigned char>(expected[i % expected.size()]);
        // OR-ing keeps every difference found so far, with no early exit.
        difference |= static_cast<unsigned char>(given[i]) ^ want;
    }
    return difference == 0;
}

// Folds ASCII letters only, independent of the locale.
bool equal_ignoring_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

}

MaintainerToken::MaintainerToken(std::string_view token) : m_token(trim(token)) { }

Result<MaintainerToken, TokenError> MaintainerToken::from_file(std::filesystem::path const& file)
{
    // Only a regular file is read: reading a folder in its place throws.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        return TokenError::Unreadable;
    }
    // A token is one line: a file far larger is no token file, and is not read.
    auto const size = std::filesystem::file_size(file, ec);
    if (ec || size > max_token_file_bytes) {
        return TokenError::Unreadable;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return TokenError::Unreadable;
    }
    std::string content(max_token_file_bytes + 1, '\0');
    in.read(content.data(), static_cast<std::streamsize>(content.size()));
    if (in.bad() || static_cast<std::size_t>(in.gcount()) > max_token_file_bytes) {
        return TokenError::Unreadable;
    }
    content.resize(static_cast<std::size_t>(in.gcount()));
    return MaintainerToken(content);
}

MaintainerToken MaintainerToken::from_environment()
{
    char const* value = std::getenv("LUMORA_MAINTAINER_TOKEN");
    return value ? MaintainerToken(value) : MaintainerToken();
}

bool MaintainerToken::accepts(std::optional<std::string_view> authorization) const
{
    if (!configured() || !authorization) {
        return false;
    }
    std::string_view value = trim(*authorization);
    // Splits at the first space; further spaces before the token are trimmed below, so "bearer
    // abc" presents "abc".
    auto const space = value.find(' ');
    if (space == std::string_view::npos || !equal_ignoring_case(value.substr(0, space), "Bearer")) {
        return false;
    }
    return equal_in_constant_time(trim(value.substr(space + 1)), m_token);
}

}
