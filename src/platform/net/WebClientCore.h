// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/UniqueFd.h"
#include "platform/core/WaitSet.h"
#include "platform/net/DecodePool.h"
#include "platform/net/WebRequest.h"
#include "platform/net/WebSettings.h"

#include <curl/curl.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace lumora::store {
class DiskCache;
}

namespace lumora::net {

// What stands behind a WebClient: the curl multi handle, the transfers under way, and the decode
// pool for textures. It lives in a shared_ptr so that requests can reach it weakly: a request that
// goes away aborts its transfer here, and one that outlives the client finds nothing to reach.
// Used on the UI thread only; the pool's workers touch nothing of it but the wake-up.
class WebClientCore : public std::enable_shared_from_this<WebClientCore> {
public:
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    enum class Kind { Text, Texture, Form };

    explicit WebClientCore(WebSettings settings);
    ~WebClientCore();
    WebClientCore(WebClientCore const&) = delete;
    WebClientCore& operator=(WebClientCore const&) = delete;

    WebRequestRef start(Kind kind, std::string url, Pairs const& headers, std::string form_body, gfx::Fit fit = {});
    // A GET whose reply is kept in the disk cache: a kept copy is handed over at once (and checked
    // with the server in the background once it is older than fresh_for); without one the reply
    // is fetched and kept.
    WebRequestRef start_cached(Kind kind, std::string url, gfx::Fit fit, std::chrono::seconds fresh_for);
    WebRequestRef start_checked(std::string url);
    void use_cache(store::DiskCache* cache) { m_cache = cache; }
    store::DiskCache* cache() const { return m_cache; }
    void poll(std::chrono::milliseconds max_wait);
    void watch(WaitSet& set) const;
    std::size_t in_flight() const { return m_transfers.size(); }
    void abort_all();
    // The request of that id went away or was aborted: stop its transfer and deliver nothing.
    void forget(std::uint64_t id);

    WebSettings const& settings() const { return m_settings; }

private:
    struct Transfer {
        std::uint64_t id = 0;
        WebRequest* request = nullptr;
        Kind kind = Kind::Text;
        CURL* easy = nullptr; // null once the transfer ended (decoding) or when it never started
        curl_slist* headers = nullptr;
        std::string form_body;
        gfx::Fit fit; // texture GETs: the box the picture is decoded for
        std::string body;
        std::size_t max_body = 0;
        // Why the body was refused while it came in: past max_body, or no memory to hold it.
        enum class Refusal { None, TooLarge, OutOfMemory } refused = Refusal::None;
        char error[CURL_ERROR_SIZE] = {};
        bool decoding = false;
        std::string failed_to_start; // why it could not start; delivered at the next poll
        bool keep_reply = false;     // a successful reply goes into the disk cache
        bool from_disk = false;      // the body came from the disk cache, not the network
        bool served = false;         // from_disk text: ready to hand over at the next poll
        // A check of a kept copy with If-None-Match: nobody waits for it, so it owns its request.
        WebRequestRef revalidation;
        // get_text_checked with a kept copy: handed over on 304, or when the server fails.
        std::optional<std::string> kept;
    };

    bool harvest();
    void finish_transfer(Transfer& transfer, CURLcode code);
    void deliver(std::uint64_t id);
    void release_easy(Transfer& transfer);
    static void reserve_body(Transfer& transfer, std::size_t needed);
    std::string configure(Transfer& transfer, std::string const& url, Pairs const& headers);
    std::size_t max_body(Kind kind) const;
    Transfer& add_transfer(Kind kind, std::string const& url, WebRequestRef& request, gfx::Fit fit);
    void revalidate(Kind kind, std::string const& url, std::string const& etag);
    void finish_revalidation(Transfer& transfer, long status, std::string etag);
    void refetch(Transfer& transfer);
    // A checked GET that failed: its kept copy becomes the reply; false when it has none.
    bool kept_copy_stands_in(Transfer& transfer);
    std::string reply_etag(CURL* easy) const;
    static std::size_t append_body(char* data, std::size_t size, std::size_t count, void* transfer);

    WebSettings m_settings;
    CURLM* m_multi = nullptr;
    std::uint64_t m_next_id = 1;
    std::unordered_map<std::uint64_t, std::unique_ptr<Transfer>> m_transfers;
    store::DiskCache* m_cache = nullptr;
    std::unordered_set<std::string> m_checked_this_run; // once_per_run: addresses checked by this client
    // Written by the decode workers when a texture is ready, so a wait between frames ends.
    UniqueFd m_decoded_fd;
    std::unique_ptr<DecodePool> m_pool; // declared after m_multi: its workers wake the multi handle
};

}
