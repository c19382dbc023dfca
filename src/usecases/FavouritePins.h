// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "protocol/Layout.h"
#include "protocol/PicturePaths.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lumora {

namespace store {
class DiskCache;
}

// The favourites' pictures stay in the disk cache whatever else it has to let go, so the liked
// grid, the viewer and a rotation work without the server. Each layout pins its own set.
class FavouritePins {
public:
    // Pins the thumbnails and full-size pictures of the favourites of a layout.
    static void update(store::DiskCache& cache, std::string_view server, std::string_view collection,
                       protocol::Layout layout, std::vector<std::int32_t> const& ids);
    // The whole address of a picture on the catalog server.
    static std::string picture_url(std::string_view server, std::string_view collection, protocol::Layout layout,
                                   protocol::PictureSize size, std::int32_t id);
    static std::vector<std::string> addresses(std::string_view server, std::string_view collection,
                                              protocol::Layout layout, std::vector<std::int32_t> const& ids);
};

}
