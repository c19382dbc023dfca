// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "usecases/PictureFetch.h"

#include "platform/core/Log.h"
#include "platform/gfx/RenderTargets.h"
#include "usecases/CacheUse.h"
#include "usecases/FavouritePins.h"
#include "usecases/MonitorPictures.h"

#include <utility>

namespace lumora {

// Takes a picture identifier through the cached web request to either pixels or a PictureProblem,
// and does so for a MonitorPictures plan until it asks for nothing more. MonitorFetch::next() gets
// a set from the plan, keeps it in m_asked and its address in m_address, and returns the request.
// finished() files the outcome under those two fields, so it has to be called for one request
// before next() is called for another.
std::string full_picture_address(std::string_view server, std::string_view collection, protocol::Layout set,
                                 std::int32_t id)
{
    return FavouritePins::picture_url(server, collection, set, protocol::PictureSize::Full, id);
}

net::WebRequestRef fetch_full_picture(net::WebClient& web, std::string const& address, gfx::Fit fit)
{
    return web.get_texture_cached(address, fit, CacheUse::full_pictures);
}

PictureProblem picture_problem(net::WebRequest const& request)
{
    if (request.error() == net::WebError::None && request.texture())
        return PictureProblem::None;
    if (request.network_error())
        return PictureProblem::NoConnection;
    // Tested before http_error(), so a picture the server lacks gets its own wording instead of
    // "the server answered 404".
    if (request.status() == 404)
        return PictureProblem::NotOnServer;
    if (request.http_error())
        return PictureProblem::ServerRefused;
    return PictureProblem::NotAPicture;
}

std::string describe(PictureProblem problem, long status)
{
    switch (problem) {
    case PictureProblem::None: return {};
    case PictureProblem::NoConnection: return "no connection to the picture server";
    case PictureProblem::NotOnServer: return "not on the server";
    case PictureProblem::ServerRefused: return "the server answered " + std::to_string(status);
    case PictureProblem::NotAPicture: break;
    }
    return "not a picture";
}

MonitorFetch::MonitorFetch(MonitorPictures& plan, net::WebClient* web, std::string server, std::string collection,
                           std::int32_t id)
    : m_plan(plan)
    , m_web(web)
    , m_server(std::move(server))
    , m_collection(std::move(collection))
    , m_id(id)
{
}

net::WebRequestRef MonitorFetch::next()
{
    while (auto fetch = m_plan.next_fetch()) {
        // With no client there is nothing to send, so the set is reported missing and the plan
        // asked again; the loop ends once the plan has nothing left to try.
        if (!m_web) {
            m_plan.missing(fetch->set, { MonitorPictures::Missing::Kind::Fetch, PictureProblem::NoConnection });
            continue;
        }
        m_asked = fetch->set;
        m_address = full_picture_address(m_server, m_collection, fetch->set, m_id);
        return fetch_full_picture(*m_web, m_address, fetch->fit);
    }
    return nullptr;
}

void MonitorFetch::finished(net::WebRequest const& request, gfx::RenderTargets& targets)
{
    PictureProblem const problem = picture_problem(request);
    if (problem != PictureProblem::None) {
        log_line("Each monitor: the " + MonitorPictures::set_name(m_asked) + " picture " + std::to_string(m_id)
                 + " could not be had: " + (request.error_text().empty() ? "no picture" : request.error_text()));
        m_plan.missing(m_asked, { MonitorPictures::Missing::Kind::Fetch, problem, request.status() });
        return;
    }
    // The dereference relies on picture_problem() above, which gives None only when the request
    // has a texture.
    auto pixels = targets.read_back(*request.texture());
    if (!pixels) {
        m_plan.missing(m_asked, { MonitorPictures::Missing::Kind::Unreadable });
        return;
    }
    m_plan.add(m_asked, std::move(*pixels));
    // Recorded after the read-back, so a picture whose pixels could not be read does not end up
    // among the addresses to pin.
    m_addresses.push_back(m_address);
}

}
