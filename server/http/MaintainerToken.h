// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Result.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace lumora::server {

enum class TokenError { Unreadable };

// The secret that keyword changes must present as "Authorization: Bearer <token>". Without a
// token (none configured, or an empty one) every such request is refused. The token is never
// printed: this class has no way to hand it out.
class MaintainerToken {
public:
    MaintainerToken() = default;
    explicit MaintainerToken(std::string_view token);

    // The file's content with surrounding white space removed.
    static Result<MaintainerToken, TokenError> from_file(std::filesystem::path const& file);
    // The environment variable LUMORA_MAINTAINER_TOKEN, or no token.
    static MaintainerToken from_environment();

    bool configured() const { return !m_token.empty(); }

    // True when `authorization` (the header's whole value) is "Bearer " and the token. The
    // comparison takes the same time wherever the first difference lies.
    bool accepts(std::optional<std::string_view> authorization) const;

private:
    std::string m_token;
};

}
