// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "server/http/FormFields.h"
#include "server/http/MaintainerToken.h"
#include "server/http/Reply.h"
#include "server/store/CatalogStore.h"

#include <functional>
#include <string_view>

namespace lumora::server {

// The scripts under /Sorgular/: form POSTs that read and change like counts and keywords.
// Each one checks every field before it touches the store, so a refused request changes
// nothing. Replies are plain text whose values end in ";" where they form a list.
class QueryScripts {
public:
    QueryScripts(CatalogStore& store, MaintainerToken token) : m_store(store), m_token(std::move(token)) { }

    static bool knows(std::string_view script);
    Reply run(std::string_view script, IncomingRequest const& request);
    // What run() would refuse before reading the body: an unknown script, a method other than
    // POST, a keyword change without the token.
    std::optional<Reply> refusal_before_body(std::string_view script, IncomingRequest const& request) const;

    // The like change a well-formed like or unlike asks for, when its set is one `known_set` can
    // name without the store; none for anything else (run() answers those). Lets a like wait in
    // a queue instead of on a thread.
    static std::optional<LikeChange> like_change(
        std::string_view script, IncomingRequest const& request,
        std::function<std::optional<PictureSet>(std::string_view)> const& known_set);
    // The answer to a like or an unlike once the store has its outcome.
    static Reply like_reply(Result<std::optional<std::int32_t>, StoreError> const& outcome);

private:
    // One script: its name, what answers it, and whether only the maintainer may call it.
    struct Script {
        std::string_view name;
        Reply (*handler)(QueryScripts&, FormFields const&);
        bool needs_token = false;
    };
    static Script const* find(std::string_view script);

    Reply change_likes(FormFields const& form, int delta);
    Reply details(FormFields const& form);
    Reply popular(FormFields const& form);
    Reply set_keyword(FormFields const& form, int slot);

    // The set named by "taploadi", or none when the field is missing or names no set.
    Result<std::optional<PictureSet>, StoreError> table(FormFields const& form);

    CatalogStore& m_store;
    MaintainerToken m_token;
};

}
