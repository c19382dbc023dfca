// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The screen a picture is for: the monitor the window is on, at its pixels (after the desktop's
// scale and rotation), and the picture of the open identifier fetched at that size, or, where the
// server has none, the picture the viewer shows, with a note that it is shown larger than it is.
#include "actions/ForScreen.h"

#include "usecases/CacheUse.h"
#include "platform/core/Log.h"
#include "usecases/Settings.h"
#include "platform/engine/Engine.h"
#include "platform/net/Address.h"
#include "platform/net/WebClient.h"
#include "platform/services/DesktopDisplay.h"
#include "platform/services/wallpaper/WallpaperService.h"

#include <cmath>

namespace lumora {

namespace {

std::string size_text(PixelSize size) { return std::to_string(size.width) + "x" + std::to_string(size.height); }

}

std::shared_ptr<std::optional<PixelSize>> ask_screen_pixels(engine::Engine& engine)
{
    auto answer = std::make_shared<std::optional<PixelSize>>();
    auto* display = engine.find_service<services::DesktopDisplay>();
    // Without the desktop's monitors: the display the window is on, else the window at its pixels.
    PixelSize fallback;
    if (display && display->size())
        fallback = { display->size()->width, display->size()->height };
    else {
        float const density = display ? display->density() : 1.f;
        fallback = { static_cast<int>(std::lround(engine.screen_size().x * density)),
                     static_cast<int>(std::lround(engine.screen_size().y * density)) };
    }
    auto* wallpaper = engine.find_service<services::WallpaperService>();
    auto const point = display ? display->window_point() : std::nullopt;
    if (!wallpaper || !point) {
        *answer = fallback;
        return answer;
    }
    wallpaper->query_monitors(
        [answer, fallback, point](Result<std::vector<services::Monitor>, services::MonitorsError> monitors) {
            std::optional<services::Monitor> monitor;
            if (monitors)
                monitor = ScreenPictures::monitor_at(*monitors, point->x, point->y);
            *answer = monitor ? PixelSize { monitor->width, monitor->height } : fallback;
            log_line("Screen: the window is on " + (monitor ? monitor->name : std::string("the display")) + ", "
                     + size_text(**answer));
        });
    return answer;
}

net::WebRequestRef fetch_for_screen(engine::Engine& engine, std::string const& collection, std::int32_t id,
                                    PixelSize size)
{
    auto* web = engine.find_service<net::WebClient>();
    std::string const address = ScreenPictures::sized_address(engine.service<Settings>().server, collection, size, id);
    if (!web || address.empty())
        return nullptr;
    return web->get_texture_cached(address, gfx::Fit {}, CacheUse::pictures);
}

ScreenPicture take_screen_picture(net::WebRequestRef const& sized, gfx::TextureRef const& open, PixelSize screen)
{
    ScreenPicture picture;
    if (sized && sized->error() == net::WebError::None && sized->texture()) {
        picture.texture = sized->texture();
        picture.address = sized->url();
    } else {
        if (sized)
            log_line("Screen: no " + size_text(screen) + " picture ("
                     + (sized->error_text().empty() ? "no picture" : sized->error_text()) + "); the open one is taken");
        picture.texture = open;
    }
    if (picture.texture)
        picture.note = ScreenPictures::enlarged_note(screen, picture.texture->width(), picture.texture->height());
    return picture;
}

}
