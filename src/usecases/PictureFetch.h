// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/gfx/Codec.h"
#include "platform/net/WebClient.h"
#include "protocol/Layout.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lumora {

namespace gfx {
class RenderTargets;
}

class MonitorPictures;

// Fetching the full-size picture of an identifier for a wallpaper: its address, the request
// (through the disk cache, as the viewer fetches it) and why it could not be had. The app's
// wallpaper actions and `lumora rotate` both fetch through here.
std::string full_picture_address(std::string_view server, std::string_view collection, protocol::Layout set,
                                 std::int32_t id);
net::WebRequestRef fetch_full_picture(net::WebClient& web, std::string const& address, gfx::Fit fit = {});

enum class PictureProblem { None, NoConnection, NotOnServer, ServerRefused, NotAPicture };
PictureProblem picture_problem(net::WebRequest const& request);
// In the user's words: "no connection to the picture server", "not on the server", ...
std::string describe(PictureProblem problem, long status = 0);

// The fetches of a picture on each monitor: the pictures a MonitorPictures plan asks for, one
// request at a time. The caller waits for each request next() gives (a routine's co_await, the
// command's loop) and hands it back to finished(), until next() gives none; then the plan cuts.
class MonitorFetch {
public:
    MonitorFetch(MonitorPictures& plan, net::WebClient* web, std::string server, std::string collection,
                 std::int32_t id);

    // The next picture to wait for; null when the plan has every picture it can get.
    net::WebRequestRef next();
    // Hands the finished request's picture (or why there is none) to the plan.
    void finished(net::WebRequest const& request, gfx::RenderTargets& targets);

    // The addresses of the pictures the plan got, to pin while they are the wallpaper.
    std::vector<std::string> const& addresses() const { return m_addresses; }

private:
    MonitorPictures& m_plan;
    net::WebClient* m_web;
    std::string m_server;
    std::string m_collection;
    std::int32_t m_id;
    protocol::Layout m_asked = protocol::Layout::Phone;
    std::string m_address;
    std::vector<std::string> m_addresses;
};

}
