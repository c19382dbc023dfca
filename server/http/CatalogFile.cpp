// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "server/http/CatalogFile.h"

#include "protocol/CatalogRecords.h"
#include "protocol/PicturePaths.h"

namespace lumora::server {

// Turns a set's records into catalog JSON, one object per record, empty input included;
// CatalogCache passes one record at a time and cuts off the first and last characters of the
// result to get that record's piece.
std::string write_catalog(PictureSet const& set, std::vector<PictureRecord> const& pictures)
{
    using protocol::PicturePaths;
    using protocol::PictureSize;
    protocol::CatalogWriter writer;
    for (auto const& picture : pictures) {
        writer.add(picture.id,
                   PicturePaths::picture_address(set.collection, set.kind, PictureSize::Thumbnail, picture.id),
                   PicturePaths::picture_address(set.collection, set.kind, PictureSize::Full, picture.id),
                   picture.likes, picture.keys[0], picture.keys[1], picture.keys[2]);
    }
    return writer.take();
}

}
