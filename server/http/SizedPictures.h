// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "protocol/SizedPicture.h"
#include "server/fit/RenderCache.h"
#include "server/fit/RenderQueue.h"
#include "server/http/FileCache.h"
#include "server/http/Reply.h"
#include "server/http/RequestTarget.h"
#include "server/store/CatalogStore.h"

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace lumora::server {

struct SizedPictureOptions {
    // Where rendered pictures are kept; empty: ".sized" below the static root (names beginning
    // with "." are never served as static files).
    std::filesystem::path cache_folder;
    std::uint64_t cache_bytes = std::uint64_t { 1 } << 30;
    int render_threads = 2;
    std::size_t renders_waiting = 8; // beyond the ones running; more get 503 with Retry-After
};

// The pictures of an identifier at any size, and its original (protocol/SizedPicture.h). A size is
// the original cut around its centre to that shape and scaled down, never up: from an original
// too small for it, the largest cut of that shape it holds. Each answer names the size served
// and the original's, carries an ETag made from the original's identity and the size, and
// answers If-None-Match with 304 before anything is rendered.
//
// What is known of an original (its record from the store) is kept for the process's life:
// originals are only ever added, never replaced. Results go to a RenderCache, so a size asked
// before is answered like a static file, straight from the connection's thread; anything else
// goes to threads of this route: a few for the store, a few for rendering (RenderQueue), both
// bounded, so a client asking for many sizes gets 503 with Retry-After rather than the processors.
// Two requests for the same render while it runs share it.
class SizedPictures {
public:
    SizedPictures(CatalogStore& store, StaticFiles const& files, FileCache& file_cache, SizedPictureOptions options);

    // Whether the target is one of this route's addresses, well formed or not.
    static bool is_mine(RequestTarget const& target);

    // The answer when nothing has to wait (a refusal, a 304, a cached render, an original already
    // known); none when it must go to answer_later().
    std::optional<Reply> answer_at_once(IncomingRequest const& request, RequestTarget const& target);
    // The whole answer, given to `done` on one of this route's threads (or at once, for a refusal).
    void answer_later(IncomingRequest const& request, RequestTarget const& target, std::function<void(Reply)> done);

    static constexpr std::string_view cache_control = "public, max-age=604800";

private:
    using Asked = std::variant<protocol::SizedPictureRequest, protocol::OriginalRequest>;
    struct Question {
        Asked asked;
        std::optional<std::string> if_none_match;
    };
    // What every answer about one picture carries, 304 included.
    struct Headers {
        std::string content_type;
        std::string etag;
        std::time_t modified = 0;
        std::vector<std::pair<std::string_view, std::string>> sizes;
        Reply reply(unsigned status) const;
    };
    // What answers a question: a reply ready now, or a render to make first.
    struct Plan {
        std::optional<Reply> ready;
        std::string key; // the render's name in the cache
        std::string original;
        protocol::PixelSize served;
        Headers headers;
    };

    static Result<Asked, protocol::SizedPathError> parse(RequestTarget const& target);
    static Question question_of(IncomingRequest const& request, Asked asked);
    std::optional<OriginalRecord> known(std::string const& collection, std::int32_t id);
    void remember(std::string const& collection, OriginalRecord const& record);
    Plan plan(Question const& question, OriginalRecord const& record);
    void look_up(Question const& question, std::function<void(Reply)> const& done);
    void start_render(Plan plan, std::function<void(Reply)> done);
    void render(Plan const& plan);

    CatalogStore& m_store;
    StaticFiles const& m_files;
    FileCache& m_file_cache;
    RenderCache m_cache;

    std::mutex m_known_mutex;
    std::unordered_map<std::string, OriginalRecord> m_known;

    std::mutex m_renders_mutex;
    std::map<std::string, std::vector<std::function<void(Reply)>>> m_running; // renders under way, their askers

    // Last: their threads end (finishing what is queued) before the members above go.
    RenderQueue m_lookups;
    RenderQueue m_renders;
};

}
