// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The one table of the static folders: every path the app is given reads back as what it names,
// and paths beside them read as nothing.
#include "platform/core/PercentEncoding.h"
#include "protocol/PicturePaths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumora::protocol {
namespace {

// The decoded segments of an address, as the server's request target gives them.
std::vector<std::string> segments_of(std::string const& address)
{
    std::vector<std::string> segments;
    std::size_t start = 1;
    while (start <= address.size()) {
        std::size_t end = address.find('/', start);
        if (end == std::string::npos)
            end = address.size();
        auto decoded = percent_decode(address.substr(start, end - start), false);
        segments.push_back(decoded ? *decoded : std::string());
        start = end + 1;
    }
    return segments;
}

TEST(PicturePaths, EveryAddressWrittenReadsBackAsWhatItNames)
{
    using Kind = PicturePaths::Named::Kind;
    for (Layout layout : { Layout::Phone, Layout::Tablet }) {
        for (PictureSize size : { PictureSize::Thumbnail, PictureSize::Full }) {
            auto named = PicturePaths::read(segments_of(PicturePaths::picture_address("Lumora", layout, size, 7)));
            ASSERT_TRUE(named);
            EXPECT_EQ(named->kind, Kind::Picture);
            EXPECT_EQ(named->collection, "Lumora");
            EXPECT_EQ(named->layout, layout);
            EXPECT_EQ(named->size, size);
            EXPECT_EQ(named->file, PicturePaths::picture_file("Lumora", layout, size, 7).filename().string());
        }
        auto catalog = PicturePaths::read(segments_of(PicturePaths::catalog_address("Sea", layout)));
        ASSERT_TRUE(catalog);
        EXPECT_EQ(catalog->kind, Kind::Catalog);
        EXPECT_EQ(catalog->collection, "Sea");
        EXPECT_EQ(catalog->layout, layout);
    }
    auto symbol = PicturePaths::read(segments_of(PicturePaths::symbol_address("Lumora", "New York")));
    ASSERT_TRUE(symbol);
    EXPECT_EQ(symbol->kind, Kind::Symbol);
    EXPECT_EQ(symbol->file, "New York.jpg");
    auto other = PicturePaths::read(segments_of(PicturePaths::other_apps_address()));
    ASSERT_TRUE(other);
    EXPECT_EQ(other->kind, Kind::OtherApps);
}

TEST(PicturePaths, PathsBesideTheTableReadAsNothing)
{
    for (char const* path : {
             "/WallpaperPhotos/Photos/PhoneSmall/a.jpg",         // no collection
             "/WallpaperPhotos/.LumoraPhotos/PhoneSmall/a.jpg",  // a hidden folder
             "/WallpaperPhotos/LumoraPhotos/Symbols/a.jpg",      // symbols live under the other root
             "/wallpaperPhotos/LumoraPhotos/PhoneSmall/a.jpg",   // and pictures not under it
             "/WallpaperPhotos/LumoraPhotos/PhoneLarge/a.jpg",   // no such folder
             "/WallpaperPhotos/LumoraPhotos/Watch.json",         // no such set
             "/WallpaperPhotos/LumoraPhotos/PhoneSmall/x/a.jpg", // one level too deep
             "/WallpaperPhotos/LumoraPhotos",                    // a folder
             "/store.db",
         }) {
        EXPECT_FALSE(PicturePaths::read(segments_of(path))) << path;
    }
}

}
}
