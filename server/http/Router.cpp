// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "server/http/Router.h"

#include "protocol/CatalogChanges.h"
#include "protocol/PicturePaths.h"
#include "protocol/Tables.h"
#include "protocol/Scripts.h"
#include "server/http/EntityTag.h"
#include "server/http/ServedFiles.h"

#include <future>

namespace lumora::server {

namespace {

// Parses the target of each request and picks what answers it: a query script, the probe, a sized
// picture, a catalog or a file. handle() gives the full answer and may block, while the other
// entry points answer early, hand the work on, or return none or false to leave the request to
// handle(). They test the kinds of target in the same order, so a change to the order in one has
// to be made in the others. Catalog replies come from m_catalogs, after m_likes has found the set
// that the path names.
bool is_read(std::string_view method) { return method == "GET" || method == "HEAD"; }

// Answers a conditional request whose tag still holds with 304, keeping the validators.
std::optional<Reply> not_modified(IncomingRequest const& request, std::string const& etag, std::time_t modified)
{
    // Only the tag decides; the modification time is passed on in the reply but never compared.
    if (!request.if_none_match || !if_none_match_hits(*request.if_none_match, etag)) {
        return std::nullopt;
    }
    Reply reply = Reply::status_only(304);
    reply.etag = etag;
    reply.last_modified = modified;
    return reply;
}

}

Reply Router::handle(IncomingRequest const& request)
{
    auto parsed = RequestTarget::parse(request.target);
    if (!parsed) {
        return bad_request();
    }
    auto const& target = *parsed;
    auto const& segments = target.segments;

    // Scripts come before the method check below, since they are the one kind of target that may
    // be asked for with something other than GET or HEAD.
    if (segments.size() == 2 && segments[0] == protocol::scripts::folder) {
        auto reply = m_scripts.run(segments[1], request);
        // This follows run(), so that a comparison started by the expiry finds the store as the
        // script left it.
        for (auto const& script : protocol::scripts::keyword) {
            if (segments[1] == script) {
                m_catalogs.expire(); // a keyword changed: the cached catalogs are compared first
            }
        }
        return reply;
    }
    if (!is_read(request.method)) {
        return method_not_allowed("GET, HEAD");
    }
    if (segments.size() == 1 && segments[0] == "probe") {
        return Reply::status_only(204);
    }
    if (SizedPictures::is_mine(target)) {
        // Turns the callback into a blocking call: get() holds this thread until the reply is set.
        // Callers that must not wait use the Router's own answer_later() instead.
        std::promise<Reply> answered;
        auto answer = answered.get_future();
        m_sized.answer_later(request, target, [&answered](Reply reply) { answered.set_value(std::move(reply)); });
        return answer.get();
    }
    // The path alone tells whether this is a catalog, so the store is asked only for those.
    if (catalog_table(target)) {
        auto set = catalog_set(target);
        if (!set) {
            // The store cannot say whether the set exists: an outage, never "not found", so that
            // neither the app nor a cache in front takes the catalog for gone.
            return service_unavailable();
        }
        // When no set has that name the request falls through to serve_file(), which refuses
        // catalog paths and so answers "not found".
        if (*set) {
            if (auto held = protocol::held_tag_of_query(target.query)) {
                return serve_changes(request, **set, *held);
            }
            return serve_catalog(request, **set);
        }
    }
    return serve_file(request, target);
}

// Takes the same decisions as handle() but returns none wherever the store would have to be asked.
// An answer given here has to match the one handle() would give.
std::optional<Reply> Router::answer_at_once(IncomingRequest const& request)
{
    auto parsed = RequestTarget::parse(request.target);
    if (!parsed) {
        return bad_request();
    }
    auto const& target = *parsed;
    auto const& segments = target.segments;
    if (segments.size() == 2 && segments[0] == protocol::scripts::folder) {
        return std::nullopt;
    }
    if (!is_read(request.method)) {
        return method_not_allowed("GET, HEAD");
    }
    if (segments.size() == 1 && segments[0] == "probe") {
        return Reply::status_only(204);
    }
    if (SizedPictures::is_mine(target)) {
        return m_sized.answer_at_once(request, target);
    }
    // The set is not looked up here: a catalog that the cache holds as fresh is answered by its
    // table name alone, and otherwise handle() asks the store.
    if (auto table = catalog_table(target)) {
        if (protocol::held_tag_of_query(target.query)) {
            return std::nullopt; // the changes are read from the store's record
        }
        if (auto catalog = m_catalogs.fresh(*table, accepts_gzip(request.accept_encoding))) {
            return catalog_reply(request, *catalog);
        }
        return std::nullopt;
    }
    return serve_file(request, target);
}

bool Router::answer_later(IncomingRequest const& request, std::function<void(Reply)> done)
{
    auto parsed = RequestTarget::parse(request.target);
    // On false, `done` has not been called or moved from, and the caller still owes the client an
    // answer. Bad targets and other methods also end here, and handle() words their refusal.
    if (!parsed || !is_read(request.method) || !SizedPictures::is_mine(*parsed)) {
        return false;
    }
    m_sized.answer_later(request, *parsed, std::move(done));
    return true;
}

std::optional<LikeChange> Router::like_change(IncomingRequest const& request)
{
    auto parsed = RequestTarget::parse(request.target);
    // None means only that this is no like for the queue; the request then takes the ordinary way,
    // refusals included.
    if (!parsed || parsed->segments.size() != 2 || parsed->segments[0] != protocol::scripts::folder) {
        return std::nullopt;
    }
    return QueryScripts::like_change(parsed->segments[1], request,
                                     [this](std::string_view table) { return m_likes.known_set(table); });
}

std::optional<Reply> Router::refusal_before_body(IncomingRequest const& request)
{
    auto parsed = RequestTarget::parse(request.target);
    if (!parsed) {
        return bad_request();
    }
    auto const& segments = parsed->segments;
    if (segments.size() == 2 && segments[0] == protocol::scripts::folder) {
        return m_scripts.refusal_before_body(segments[1], request);
    }
    // None is no promise of success: a POST to a file path passes here and gets its refusal from
    // handle().
    return std::nullopt;
}

// Works from the path without the store, so a name returned here does not mean that such a set
// exists.
std::optional<std::string> Router::catalog_table(RequestTarget const& target)
{
    auto const named = protocol::PicturePaths::read(target.segments);
    if (!named || named->kind != protocol::PicturePaths::Named::Kind::Catalog) {
        return std::nullopt;
    }
    return protocol::table_name(named->collection, named->layout);
}

// There are three outcomes to keep apart: an error when the store failed, an empty optional when
// there is no such catalog, and the set itself.
Result<std::optional<PictureSet>, StoreError> Router::catalog_set(RequestTarget const& target)
{
    auto const named = protocol::PicturePaths::read(target.segments);
    if (!named || named->kind != protocol::PicturePaths::Named::Kind::Catalog) {
        return std::optional<PictureSet> {};
    }
    auto found = m_likes.find_set(protocol::table_name(named->collection, named->layout));
    if (!found) {
        return found.error();
    }
    // The lookup goes by table name, so the collection is compared as well; a set of another
    // collection counts as none.
    if (!*found || found->value().collection != named->collection) {
        return std::optional<PictureSet> {};
    }
    return found;
}

Reply Router::serve_catalog(IncomingRequest const& request, PictureSet const& set)
{
    auto catalog = m_catalogs.get(set, accepts_gzip(request.accept_encoding));
    if (!catalog) {
        // Busy is a passing state and gives "service unavailable"; other store errors give a
        // server error.
        return catalog.error() == StoreError::Busy ? service_unavailable() : server_error();
    }
    return catalog_reply(request, *catalog);
}

Reply Router::serve_changes(IncomingRequest const& request, PictureSet const& set, std::string_view held_tag)
{
    bool const gzip = accepts_gzip(request.accept_encoding);
    auto changes = m_catalogs.changes(set, held_tag, gzip);
    if (!changes) {
        return changes.error() == StoreError::Busy ? service_unavailable() : server_error();
    }
    // The result is checked twice: above for a store error, here for an empty answer, which is no
    // failure.
    if (!*changes) {
        return serve_catalog(request, set); // the changes cannot be told: the whole catalog
    }
    // No tag of its own: a cache in front must not revalidate it as though it were the catalog.
    Reply reply = Reply::text(std::move((*changes)->body));
    reply.content_type = "application/json";
    reply.cache_control = "no-cache";
    reply.vary = "Accept-Encoding";
    // Follows what the cache delivered, not what was asked for, so that the header matches the
    // body.
    if ((*changes)->gzipped) {
        reply.content_encoding = "gzip";
    }
    return reply;
}

Reply Router::catalog_reply(IncomingRequest const& request, Catalog const& catalog)
{
    // Each encoding has its own tag; both say that the answer depends on Accept-Encoding, and
    // that a cache may keep them only while it asks again before each use.
    bool const gzipped = catalog.gzipped && accepts_gzip(request.accept_encoding);
    // The tag compared is that of the form about to be sent, so a client that holds the gzipped
    // form but now asks without gzip is sent the plain body.
    auto const& etag = gzipped ? catalog.gzipped_etag : catalog.etag;
    // Shared by the 304 and the full reply, so that both carry the same caching headers.
    auto finish = [&](Reply reply) {
        reply.cache_control = "no-cache";
        reply.vary = "Accept-Encoding";
        return reply;
    };
    if (auto unchanged = not_modified(request, etag, catalog.modified)) {
        return finish(std::move(*unchanged));
    }
    Reply reply;
    reply.content_type = "application/json";
    reply.etag = etag;
    reply.last_modified = catalog.modified;
    reply.body = gzipped ? catalog.gzipped : catalog.body;
    if (gzipped) {
        reply.content_encoding = "gzip";
    }
    return finish(std::move(reply));
}

Reply Router::serve_file(IncomingRequest const& request, RequestTarget const& target)
{
    // Must come before the open: the path is judged by its segments, and a refused one never
    // reaches the file cache.
    if (!is_served_file(target.segments)) {
        return not_found();
    }
    auto file = m_file_cache.open(target.relative_path());
    if (!file) {
        switch (file.error()) {
        case FileError::NotFound: return not_found();
        case FileError::Forbidden: return forbidden();
        case FileError::Unavailable: return service_unavailable();
        }
    }
    if (auto unchanged = not_modified(request, file->etag, file->modified)) {
        return std::move(*unchanged);
    }
    Reply reply;
    reply.content_type = StaticFiles::content_type(target.segments.back());
    // 3600 seconds, so a cache may reuse a file for an hour without asking, whereas catalogs are
    // asked for again each time.
    reply.cache_control = "public, max-age=3600";
    reply.etag = file->etag;
    reply.last_modified = file->modified;
    // The descriptor moves into the reply, so the tag and time are copied before and `file` is not
    // used for sending afterwards.
    reply.body = SharedFile { std::move(file->fd), file->size };
    return reply;
}

}
