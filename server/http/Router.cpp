#include "server/http/Router.h"

#include "protocol/Tables.h"
#include "protocol/Scripts.h"
#include "server/http/EntityTag.h"
#include "server/http/ServedFiles.h"

namespace lumora::server {

namespace {

bool is_read(std::string_view method) { return method == "GET" || method == "HEAD"; }

bool ends_with(std::string_view text, std::string_view end)
{
    return text.size() > end.size() && text.substr(text.size() - end.size()) == end;
}

// Answers a conditional request whose tag still holds with 304, keeping the validators.
std::optional<Reply> not_modified(IncomingRequest const& request, std::string const& etag, std::time_t modified)
{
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

    if (segments.size() == 2 && segments[0] == protocol::scripts::folder) {
        auto reply = m_scripts.run(segments[1], request);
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
    if (catalog_table(target)) {
        auto set = catalog_set(target);
        if (!set) {
            // The store cannot say whether the set exists: an outage, never "not found", so that
            // neither the app nor a cache in front takes the catalog for gone.
            return service_unavailable();
        }
        if (*set) {
            return serve_catalog(request, **set);
        }
    }
    return serve_file(request, target);
}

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
    if (auto table = catalog_table(target)) {
        if (auto catalog = m_catalogs.fresh(*table)) {
            return catalog_reply(request, *catalog);
        }
        return std::nullopt;
    }
    return serve_file(request, target);
}

std::optional<LikeChange> Router::like_change(IncomingRequest const& request)
{
    auto parsed = RequestTarget::parse(request.target);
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
    return std::nullopt;
}

std::optional<std::string> Router::catalog_table(RequestTarget const& target)
{
    auto const& segments = target.segments;
    if (segments.size() != 3 || segments[0] != "WallpaperPhotos" || !ends_with(segments[1], "Photos")) {
        return std::nullopt;
    }
    std::optional<SetKind> kind;
    for (SetKind layout : { SetKind::Phone, SetKind::Tablet }) {
        if (segments[2] == std::string(protocol::set_word(layout)) + ".json") {
            kind = layout;
        }
    }
    if (!kind) {
        return std::nullopt;
    }
    return protocol::table_name(segments[1].substr(0, segments[1].size() - std::string_view("Photos").size()), *kind);
}

Result<std::optional<PictureSet>, StoreError> Router::catalog_set(RequestTarget const& target)
{
    auto const table = catalog_table(target);
    if (!table) {
        return std::optional<PictureSet> {};
    }
    std::string const collection
        = target.segments[1].substr(0, target.segments[1].size() - std::string_view("Photos").size());
    auto found = m_likes.find_set(*table);
    if (!found) {
        return found.error();
    }
    if (!*found || found->value().collection != collection) {
        return std::optional<PictureSet> {};
    }
    return found;
}

Reply Router::serve_catalog(IncomingRequest const& request, PictureSet const& set)
{
    auto catalog = m_catalogs.get(set);
    if (!catalog) {
        return catalog.error() == StoreError::Busy ? service_unavailable() : server_error();
    }
    return catalog_reply(request, *catalog);
}

Reply Router::catalog_reply(IncomingRequest const& request, Catalog const& catalog)
{
    if (auto unchanged = not_modified(request, catalog.etag, catalog.modified)) {
        return std::move(*unchanged);
    }
    Reply reply;
    reply.content_type = "application/json";
    reply.etag = catalog.etag;
    reply.last_modified = catalog.modified;
    reply.body = catalog.body;
    return reply;
}

Reply Router::serve_file(IncomingRequest const& request, RequestTarget const& target)
{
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
    reply.etag = file->etag;
    reply.last_modified = file->modified;
    reply.body = SharedFile { std::move(file->fd), file->size };
    return reply;
}

}
