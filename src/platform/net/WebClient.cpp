// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/net/WebClient.h"

#include "platform/net/Address.h"
#include "platform/net/WebClientCore.h"

namespace lumora::net {

// Forwards the client's calls to one shared WebClientCore, which holds the settings, the cache and
// the requests. The GET and POST methods differ in the Kind they pass and in which of the core's
// three start functions they use; poll() then drives what was started. The only work done here is
// building the form body.
WebClient::WebClient(WebSettings settings) : m_core(std::make_shared<WebClientCore>(settings)) { }

WebClient::~WebClient() = default;

WebRequestRef WebClient::get_text(std::string url, Pairs const& headers)
{
    return m_core->start(WebClientCore::Kind::Text, std::move(url), headers, {});
}

WebRequestRef WebClient::get_texture(std::string url, Pairs const& headers)
{
    return m_core->start(WebClientCore::Kind::Texture, std::move(url), headers, {});
}

WebRequestRef WebClient::get_texture(std::string url, gfx::Fit fit, Pairs const& headers)
{
    return m_core->start(WebClientCore::Kind::Texture, std::move(url), headers, {}, fit);
}

WebRequestRef WebClient::get_text_cached(std::string url, std::chrono::seconds fresh_for)
{
    // The empty argument stands where the texture variant passes its fit, as text has no box to
    // cover.
    return m_core->start_cached(WebClientCore::Kind::Text, std::move(url), {}, fresh_for);
}

WebRequestRef WebClient::get_text_checked(std::string url) { return m_core->start_checked(std::move(url)); }

WebRequestRef WebClient::get_texture_cached(std::string url, gfx::Fit fit, std::chrono::seconds fresh_for)
{
    return m_core->start_cached(WebClientCore::Kind::Texture, std::move(url), fit, fresh_for);
}

void WebClient::use_cache(store::DiskCache* cache) { m_core->use_cache(cache); }
store::DiskCache* WebClient::cache() const { return m_core->cache(); }

WebRequestRef WebClient::post_form(std::string url, Pairs const& fields, Pairs const& headers)
{
    std::string body;
    for (auto const& [name, value] : fields) {
        // Every field adds at least "=", so the body is empty only before the first one: two
        // fields with empty names and values give "=&=". Fields a = 1 and b = "x y" give
        // "a=1&b=x%20y".
        if (!body.empty())
            body += '&';
        // Names and values are encoded one by one before joining, so the "=" and "&" added here
        // remain separators.
        body += form_encode(name);
        body += '=';
        body += form_encode(value);
    }
    return m_core->start(WebClientCore::Kind::Form, std::move(url), headers, std::move(body));
}

void WebClient::poll(std::chrono::milliseconds max_wait) { m_core->poll(max_wait); }
void WebClient::watch(WaitSet& set) const { m_core->watch(set); }

std::size_t WebClient::in_flight() const { return m_core->in_flight(); }

void WebClient::abort_all() { m_core->abort_all(); }

WebSettings const& WebClient::settings() const { return m_core->settings(); }

}
