// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "usecases/FavouritePins.h"

#include "usecases/PinGroups.h"

#include "platform/net/Address.h"
#include "platform/store/DiskCache.h"

namespace lumora {

// Turns a layout's favourites into the addresses of their pictures and pins those in the disk
// cache under that layout's own group. The addresses must match the ones the pictures are fetched
// by, so picture_url() is the one place here that builds them.
void FavouritePins::update(store::DiskCache& cache, std::string_view server, std::string_view collection,
                           protocol::Layout layout, std::vector<std::int32_t> const& ids)
{
    pin(cache, favourites_pins(layout), addresses(server, collection, layout, ids));
}

std::string FavouritePins::picture_url(std::string_view server, std::string_view collection, protocol::Layout layout,
                                       protocol::PictureSize size, std::int32_t id)
{
    return net::join_address(server, protocol::PicturePaths::picture_address(collection, layout, size, id));
}

std::vector<std::string> FavouritePins::addresses(std::string_view server, std::string_view collection,
                                                  protocol::Layout layout, std::vector<std::int32_t> const& ids)
{
    std::vector<std::string> addresses;
    for (std::int32_t id : ids) {
        // Identifiers of zero or below get no address: the list 4, 0, -2 gives two, the thumbnail
        // and the full picture of 4. Repeats are not filtered out.
        if (id <= 0)
            continue;
        addresses.push_back(picture_url(server, collection, layout, protocol::PictureSize::Thumbnail, id));
        addresses.push_back(picture_url(server, collection, layout, protocol::PictureSize::Full, id));
    }
    return addresses;
}

}
