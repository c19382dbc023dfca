// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

// What the browsing tests serve from the harness's stub server on 127.0.0.1: a catalog of
// pictures, every picture file (a small PNG whose colour follows the picture's identifier), the
// details script and the like scripts. Header only, so the home grid, likes and navigation tests
// share it too. Its helpers live in their own namespace, apart from other test helpers of
// the same names.

#include "app/GameManager.h"
#include "app_support/AppHarness.h"
#include "browse/ImageSelect.h"
#include "platform/engine/ImageView.h"
#include "platform/gfx/Codec.h"
#include "platform/gfx/Image.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::testing::pictures {

// A catalog of these identifiers; keywords "k0".."k2" by identifier, like counts 100 + id.
inline std::string catalog_of(std::vector<std::int32_t> const& ids)
{
    std::string out = "[";
    for (std::size_t i = 0; i < ids.size(); ++i) {
        std::int32_t id = ids[i];
        if (i)
            out += ",";
        out += R"({"ID":)" + std::to_string(id) + R"(,"KucukUrl":"","OrjinalUrl":"","BegeniSayisi":)"
            + std::to_string(100 + id) + R"(,"KeyA":"k)" + std::to_string(id % 3) + R"(","KeyB":"b)"
            + std::to_string(id) + R"(","KeyC":"c"})";
    }
    return out + "]";
}

// Pictures 1 to count.
inline std::string catalog_of(int count)
{
    std::vector<std::int32_t> ids;
    for (int i = 1; i <= count; ++i)
        ids.push_back(i);
    return catalog_of(ids);
}

inline std::string png_bytes(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    auto encoded = gfx::encode_png(gfx::Image::filled(width, height, r, g, b));
    return encoded ? std::string(encoded->begin(), encoded->end()) : std::string();
}

// The identifier in a picture path: the number between "(" and ")".
inline std::int32_t picture_id(std::string_view path)
{
    auto open = path.rfind("%20(");
    auto close = path.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open + 4)
        return -1;
    return std::stoi(std::string(path.substr(open + 4, close - open - 4)));
}

// Every picture file under "/WallpaperPhotos/" (thumbnails and full-size pictures): a PNG, after
// `delay` of real time. The catalogs keep their own exact replies.
inline void serve_pictures(StubHttpServer& server, std::chrono::milliseconds delay = std::chrono::milliseconds(0))
{
    std::string thumbnail = png_bytes(18, 32, 60, 120, 200);
    std::string full_size = png_bytes(90, 160, 200, 120, 60);
    server.on_prefix("GET", "/WallpaperPhotos/", [thumbnail, full_size, delay](StubHttpServer::Request const& r) {
        bool small = r.path.find("Small%20(") != std::string::npos;
        return StubHttpServer::Reply::bytes(small ? thumbnail : full_size, "image/png").after(delay);
    });
    // A server without pictures at any size and without originals, as servers were before them:
    // tests of those register their own replies for these folders.
    for (char const* folder : { "/WallpaperPhotos/LumoraPhotos/Fit/", "/WallpaperPhotos/LumoraPhotos/Original/" }) {
        server.on_prefix("GET", folder,
                         [](StubHttpServer::Request const&) { return StubHttpServer::Reply::text("not found", 404); });
    }
}

// The details script, answered per picture; by default "<100 + id>;A<id>;B<id>;C<id>".
inline void serve_details(StubHttpServer& server, std::function<StubHttpServer::Reply(std::int32_t id)> answer = {})
{
    server.on("POST", "/Sorgular/ResimDetayliinceleme.php", [answer](StubHttpServer::Request const& r) {
        std::int32_t id = std::stoi(r.form_value("ID"));
        if (answer)
            return answer(id);
        std::string n = std::to_string(id);
        return StubHttpServer::Reply::text(std::to_string(100 + id) + ";A" + n + ";B" + n + ";C" + n);
    });
}

inline void serve_likes(StubHttpServer& server, std::chrono::milliseconds delay = std::chrono::milliseconds(0))
{
    server.reply("POST", "/Sorgular/BegenArt.php", StubHttpServer::Reply::text("1;").after(delay));
    server.reply("POST", "/Sorgular/BegenAzal.php", StubHttpServer::Reply::text("1;").after(delay));
}

// Serves a catalog of pictures 1..count with their files, details and likes, starts the scene and
// lets the catalog arrive.
inline bool start_with_pictures(AppHarness& app, std::string const& scene, int count)
{
    app.serve_catalog(scene, catalog_of(count));
    serve_pictures(app.server());
    serve_details(app.server());
    serve_likes(app.server());
    app.start(scene);
    return app.settle();
}

inline ImageSelect* tile_of(Handle<Object> const& object) { return object ? object->get<ImageSelect>() : nullptr; }

inline ImageSelect& tile_at(ObjectList const& list, std::size_t position)
{
    ImageSelect* tile = position < list.size() ? tile_of(list[position]) : nullptr;
    if (!tile)
        throw std::logic_error("no tile at position " + std::to_string(position));
    return *tile;
}

// Whether a home tile's cell lies inside the home grid's trigger zone.
inline bool overlaps_zone(AppHarness& app, ImageSelect const& tile)
{
    return app.manager().TetikleyiciObje->visible_rect().overlaps(tile.object().visible_rect());
}

// The first home tile that has a cell but lies outside the trigger zone (in the window's margin).
inline ImageSelect* first_outside_zone(AppHarness& app)
{
    for (auto const& object : app.manager().AnaResimlerListe) {
        ImageSelect* tile = tile_of(object);
        if (tile && !overlaps_zone(app, *tile))
            return tile;
    }
    return nullptr;
}

// No tile of the list is downloading its thumbnail any more, and the home walker has finished.
inline bool grid_quiet(AppHarness& app, ObjectList const& list)
{
    if (app.manager().routine_running("KatagoriResimleriTektekVer"))
        return false;
    for (auto const& object : list) {
        if (ImageSelect* tile = tile_of(object); tile && tile->routine_running(ImageSelect::thumbnail_routine))
            return false;
    }
    return true;
}

inline bool settle_grid(AppHarness& app, ObjectList const& list, double real_seconds = 20)
{
    return app.host().run_until([&] { return grid_quiet(app, list); }, real_seconds);
}

// The texture a tile's picture view shows.
inline gfx::TextureRef shown(ImageSelect const& tile)
{
    auto* view = tile.object().get<engine::ImageView>();
    return view ? view->texture : nullptr;
}

// Shows a thumbnail (not nothing, not the loading picture).
inline bool has_thumbnail(ImageSelect const& tile)
{
    gfx::TextureRef t = shown(tile);
    return t && t != tile.placeholder;
}

}
