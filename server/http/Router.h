// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "server/http/CatalogCache.h"
#include "server/http/FileCache.h"
#include "server/http/QueryScripts.h"
#include "server/http/Reply.h"
#include "server/http/RequestTarget.h"
#include "server/http/SizedPictures.h"
#include "server/http/StaticFiles.h"
#include "server/store/GroupedLikes.h"

namespace lumora::server {

// Turns one request into one reply: the probe, the query scripts, the catalogs made from the
// store, and the static files. The target is checked before anything touches the disk or
// the store. Safe to call from several threads at once.
class Router {
public:
    Router(CatalogStore& store, StaticFiles files, MaintainerToken token, SizedPictureOptions sized = {})
        : m_store(store)
        , m_files(std::move(files))
        , m_file_cache(m_files)
        , m_sized(store, m_files, m_file_cache, std::move(sized))
        , m_catalogs(store)
        , m_likes(store)
        , m_scripts(m_likes, std::move(token))
    {
        // Likes are stored in batches, and each committed batch updates the cached catalogs.
        m_likes.on_committed([this](auto const& changes, auto const& batch) { m_catalogs.apply(changes, batch); });
    }

    // The whole answer; may wait for the store.
    Reply handle(IncomingRequest const& request);
    // The answer when it needs no store (the probe, files, a catalog known to be current,
    // refusals of the target); none when the request must go to handle().
    std::optional<Reply> answer_at_once(IncomingRequest const& request);
    // Requests answered on threads of their own rather than the store's (pictures at a size and
    // originals, see SizedPictures): true when the request is one; `done` then gets its answer.
    bool answer_later(IncomingRequest const& request, std::function<void(Reply)> done);
    // The answer that the header alone already decides (an unknown script, a keyword change
    // without the token), so that a client waiting to send a body is told before it does.
    std::optional<Reply> refusal_before_body(IncomingRequest const& request);
    // A like or unlike that can go to the like queue as it is (see QueryScripts::like_change);
    // its answer is then QueryScripts::like_reply of the outcome given to `done`.
    std::optional<LikeChange> like_change(IncomingRequest const& request);
    void submit_like(LikeChange change, std::function<void(GroupedLikes::Outcome)> done)
    {
        m_likes.submit(std::move(change), std::move(done));
    }

    // Compares the cached catalogs with the store; run once in a while off the connections.
    void refresh_catalogs() { m_catalogs.refresh(); }

private:
    Reply serve_catalog(IncomingRequest const& request, PictureSet const& set);
    Reply serve_changes(IncomingRequest const& request, PictureSet const& set, std::string_view held_tag);
    Reply serve_file(IncomingRequest const& request, RequestTarget const& target);
    // The set a catalog path names, none when no set has that name; an error when the store
    // cannot be asked.
    Result<std::optional<PictureSet>, StoreError> catalog_set(RequestTarget const& target);
    static std::optional<std::string> catalog_table(RequestTarget const& target);
    Reply catalog_reply(IncomingRequest const& request, Catalog const& catalog);

    CatalogStore& m_store;
    StaticFiles m_files;
    FileCache m_file_cache;
    SizedPictures m_sized;
    CatalogCache m_catalogs;
    GroupedLikes m_likes;
    QueryScripts m_scripts;
};

}
