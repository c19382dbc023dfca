// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

// Helpers of the random, popular and swipe tests: catalogs by identifier, a real picture for the
// thumbnails, and reading a pool of cells.
#include "app/GameManager.h"
#include "app_support/AppHarness.h"
#include "browse/ImageSelect.h"
#include "platform/engine/Object.h"
#include "platform/engine/Scene.h"

#include <cstdint>
#include <fstream>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

namespace lumora::testing {

// A catalog whose records carry these identifiers, in this order; each record's like count is
// its identifier times 10 and its keywords name it, so a tile shows which record it came from.
inline std::string catalog_of(std::vector<std::int32_t> const& ids)
{
    std::string out = "[";
    for (std::size_t i = 0; i < ids.size(); ++i) {
        std::string id = std::to_string(ids[i]);
        out += (i ? "," : "");
        out += R"({"ID":)" + id + R"(,"KucukUrl":"","OrjinalUrl":"","BegeniSayisi":)" + std::to_string(ids[i] * 10)
            + R"(,"KeyA":"A)" + id + R"(","KeyB":"B)" + id + R"(","KeyC":"C)" + id + R"("})";
    }
    return out + "]";
}

inline std::vector<std::int32_t> one_to(std::int32_t n)
{
    std::vector<std::int32_t> ids(static_cast<std::size_t>(n));
    std::iota(ids.begin(), ids.end(), 1);
    return ids;
}

// Every thumbnail of the phone set answers with a small real picture.
inline void serve_thumbnails(AppHarness& app)
{
    std::ifstream file(app.assets_dir / "Images" / "KalpVar.png", std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    std::string png = bytes.str();
    app.server().on_prefix("GET", "/WallpaperPhotos/LumoraPhotos/PhoneSmall/", [png](StubHttpServer::Request const&) {
        return StubHttpServer::Reply::bytes(png, "image/png");
    });
}

inline std::string thumbnail_of(std::int32_t id) { return ImageSelect::thumbnail_path("Lumora", id, "Menu"); }

// The identifiers of a pool's cells that are shown and carry a tile, in cell order.
inline std::vector<std::int32_t> shown_pictures(ObjectList const& pool)
{
    std::vector<std::int32_t> ids;
    for (auto const& cell : pool) {
        if (cell && cell->shown()) {
            if (auto* tile = cell->get<ImageSelect>())
                ids.push_back(tile->ImageNO);
        }
    }
    return ids;
}

// Shows one section panel and hides the other four, as the section buttons do.
inline void show_only_section(engine::Scene& scene, std::string const& name)
{
    for (char const* panel : { "Home", "Popular", "Random", "Category", "Begenilenler" }) {
        if (engine::Object* o = scene.find_any(panel))
            o->set_shown(name == panel);
    }
}

}
