// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/WaitSet.h"
#include "platform/gfx/Codec.h"
#include "platform/net/WebRequest.h"
#include "platform/net/WebSettings.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace lumora::store {
class DiskCache;
}

namespace lumora::net {

class WebClientCore;

// The HTTP client of the app, over libcurl's multi interface. Requests run side by side; the
// transfers make progress only inside poll(), which the frame loop calls once a frame, and every
// completion is handed over there, on the UI thread. Texture GETs are decoded (JPEG or PNG) by a
// few worker threads and delivered at a later poll. Nothing here throws or blocks, except poll()
// with a positive max_wait, which may wait that long for activity while requests are under way.
//
// Each reply is held to the byte limit of its kind (WebSettings): one that passes it is cut off and
// fails with a log line. Requests never pass through a proxy to this machine, follow no redirects (a 3xx is an answer
// like any other), and speak only http and https. Each is bounded by the connect and the transfer
// time-out of WebSettings.
//
// Use it from the UI thread only.
class WebClient {
public:
    using Pairs = std::vector<std::pair<std::string, std::string>>;

    explicit WebClient(WebSettings settings = {});
    ~WebClient(); // aborts what is still under way
    WebClient(WebClient const&) = delete;
    WebClient& operator=(WebClient const&) = delete;

    WebRequestRef get_text(std::string url, Pairs const& headers = {});
    WebRequestRef get_texture(std::string url, Pairs const& headers = {});
    // The picture decoded no larger than it takes to cover the box it is shown in.
    WebRequestRef get_texture(std::string url, gfx::Fit fit, Pairs const& headers = {});
    // GETs whose replies are kept in the disk cache (use_cache): a kept copy is handed over at once,
    // with no request, and from_cache() says so; once the copy is older than fresh_for it is
    // also checked with the server in the background (If-None-Match with its ETag), and a changed
    // reply replaces it for the next use. Without a kept copy the reply is fetched, and kept when
    // it came whole with a 2xx status (a picture only once it decodes). Without a cache these are
    // plain GETs.
    WebRequestRef get_text_cached(std::string url, std::chrono::seconds fresh_for);
    // fresh_for that checks a kept copy with the server once in each run of the program: the first
    // time this client hands it over it also checks it in the background.
    static constexpr std::chrono::seconds once_per_run { -1 };
    // A GET whose reply is what the server says now: with a kept copy the server is asked first
    // (If-None-Match, so an unchanged reply costs one round trip and no body), and the kept copy is
    // handed over only when the answer is 304, or when the server cannot be reached or answers an
    // error (kept_copy_stands_in()). A changed reply replaces the kept copy.
    WebRequestRef get_text_checked(std::string url);
    WebRequestRef get_texture_cached(std::string url, gfx::Fit fit, std::chrono::seconds fresh_for);
    // The cache must outlive the client, or be detached with null first.
    void use_cache(store::DiskCache* cache);
    store::DiskCache* cache() const;

    // An application/x-www-form-urlencoded POST of the fields in the given order; names and values
    // are percent-encoded as form_encode() does (a space as %20).
    WebRequestRef post_form(std::string url, Pairs const& fields, Pairs const& headers = {});

    // Drives every transfer and hands over what ended. With max_wait above 0 it waits up to that
    // long for activity when requests are under way and none ended yet; it returns at once when
    // nothing is under way, and never blocks with max_wait 0.
    void poll(std::chrono::milliseconds max_wait = {});
    // Adds what the transfers under way wait on (their sockets, curl's timer, the decoders' wake-up),
    // so a wait between frames ends when one of them needs poll(). Nothing when none is under way.
    void watch(WaitSet& set) const;
    // Requests not done yet (transfers and textures being decoded).
    std::size_t in_flight() const;
    void abort_all();

    WebSettings const& settings() const;

private:
    std::shared_ptr<WebClientCore> m_core;
};

}
