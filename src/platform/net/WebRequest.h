// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/gfx/Texture.h"
#include "platform/net/WebError.h"

#include <cstdint>
#include <memory>
#include <string>

namespace lumora::net {

class WebClientCore;

// One request of a WebClient, as its caller sees it. It changes only inside WebClient::poll() (and
// through abort()), so everything a caller reads happens on the UI thread. When the last
// WebRequestRef goes before the request is done, the transfer is aborted and nothing is delivered:
// a routine that is stopped, and its frame with it, aborts its request. Safe to keep after the
// client is gone (the request then reads as aborted).
class WebRequest {
    struct Key {
        explicit Key() = default;
    };

public:
    WebRequest(Key, std::string url, std::weak_ptr<WebClientCore> core, std::uint64_t id);
    ~WebRequest();
    WebRequest(WebRequest const&) = delete;
    WebRequest& operator=(WebRequest const&) = delete;

    bool done() const { return m_done; }
    WebError error() const { return m_error; }
    bool network_error() const { return m_error == WebError::Network; }
    bool http_error() const { return m_error == WebError::Http; }
    // The HTTP status, or 0 when no answer came.
    long status() const { return m_status; }
    // The body: complete, or as far as it came when the transfer broke off. Empty for a texture GET
    // whose picture was decoded (the bytes went into the texture).
    std::string const& text() const { return m_text; }
    // Hands the body over (a large catalog is moved on, not copied); text() is empty afterwards.
    std::string take_text() { return std::move(m_text); }
    // The transfer ended normally and the body has the length that Content-Length announced.
    bool body_complete() const { return m_body_complete; }
    // A short text for the log: curl's message, "HTTP 500", "not a picture", "aborted"; "" when fine.
    std::string const& error_text() const { return m_error_text; }
    // Texture GETs: the decoded picture, or null.
    gfx::TextureRef texture() const { return m_texture; }
    std::string const& url() const { return m_url; }
    // Text GETs: the reply's ETag header, or "" when it had none.
    std::string const& etag() const { return m_etag; }
    // The reply is the copy kept in the disk cache, not one from the network.
    bool from_cache() const { return m_from_cache; }
    // get_text_checked: the server could not be reached or answered an error, and the kept copy
    // stands in (text() is that copy; error() and status() still say what went wrong).
    bool kept_copy_stands_in() const { return m_kept_copy_stands_in; }

    // Stops the transfer; the request is done at once with WebError::Aborted. Nothing later changes it.
    void abort();

private:
    friend class WebClientCore;

    static std::shared_ptr<WebRequest> make(std::string url, std::weak_ptr<WebClientCore> core, std::uint64_t id)
    {
        return std::make_shared<WebRequest>(Key {}, std::move(url), std::move(core), id);
    }
    void mark_aborted();

    std::string m_url;
    std::weak_ptr<WebClientCore> m_core;
    std::uint64_t m_id = 0;

    bool m_done = false;
    WebError m_error = WebError::None;
    long m_status = 0;
    std::string m_text;
    bool m_body_complete = false;
    std::string m_error_text;
    std::string m_etag;
    gfx::TextureRef m_texture;
    bool m_from_cache = false;
    bool m_kept_copy_stands_in = false;
};

using WebRequestRef = std::shared_ptr<WebRequest>;

}
