// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/net/WebRequest.h"

#include "platform/net/WebClientCore.h"

namespace lumora::net {

char const* web_error_name(WebError error)
{
    switch (error) {
    case WebError::None: return "None";
    case WebError::Network: return "Network";
    case WebError::Http: return "Http";
    case WebError::Data: return "Data";
    case WebError::Aborted: return "Aborted";
    }
    return "?";
}

WebRequest::WebRequest(Key, std::string url, std::weak_ptr<WebClientCore> core, std::uint64_t id)
    : m_url(std::move(url))
    , m_core(std::move(core))
    , m_id(id)
{
}

WebRequest::~WebRequest()
{
    // Once done, there is no transfer left to stop.
    if (!m_done)
        if (auto core = m_core.lock())
            core->forget(m_id);
}

void WebRequest::abort()
{
    // A result already delivered is not turned into an abort.
    if (m_done)
        return;
    // forget() leaves the request untouched, so it is marked here, which also works when the core
    // is gone.
    if (auto core = m_core.lock())
        core->forget(m_id);
    mark_aborted();
}

void WebRequest::mark_aborted()
{
    // Also keeps the destructor from calling forget() again. Status and text stay as they were.
    m_done = true;
    m_error = WebError::Aborted;
    m_error_text = "aborted";
    m_body_complete = false;
}

}
