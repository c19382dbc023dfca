// What the app and the server agree on: the keyword rule, the paths both build, the catalog
// record's reading rules and the writer that the reader must read back.
#include "platform/json/Document.h"
#include "protocol/CatalogRecords.h"
#include "protocol/Keyword.h"
#include "protocol/PicturePaths.h"
#include "protocol/Scripts.h"
#include "protocol/Tables.h"

#include <gtest/gtest.h>

using namespace lumora;
using namespace lumora::protocol;

TEST(KeywordRule, RefusesSeparatorsControlsAndBrokenUtf8)
{
    struct Case {
        char const* keyword;
        bool storable;
    };
    Case const cases[] = {
        { "", true },
        { "Sea", true },
        { "S\xC3\xBC\xC3\x9F", true }, // ü ß
        { "\xF0\x9F\x8C\x8A", true },  // a character beyond U+FFFF
        { "\xC2\xA0nbsp", true },      // U+00A0 is no control character
        { "Sea;Night", false },
        { "Two\nLines", false },
        { "Bell\x7F", false },
        { "Next\xC2\x85", false },     // C1
        { "\xFF", false },             // a byte UTF-8 never uses
        { "\xC3", false },             // a lead byte cut off
        { "\xC3(", false },            // a lead byte without its continuation
        { "\x80", false },             // a lone continuation byte
        { "\xC0\xAF", false },         // overlong "/"
        { "\xED\xA0\x80", false },     // a surrogate
        { "\xF4\x90\x80\x80", false }, // beyond U+10FFFF
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.keyword)));
        EXPECT_EQ(is_storable_keyword(c.keyword), c.storable);
    }
    EXPECT_FALSE(is_symbol_name(""));
    EXPECT_FALSE(is_symbol_name(".."));
    EXPECT_FALSE(is_symbol_name("a/b"));
    EXPECT_TRUE(is_symbol_name("New York"));
}

TEST(PicturePaths, AddressesMatchTheFilesOnDiskForBothLayouts)
{
    EXPECT_EQ(PicturePaths::picture_address("Lumora", Layout::Phone, PictureSize::Thumbnail, 7),
              "/WallpaperPhotos/LumoraPhotos/PhoneSmall/LumoraFullSmall%20(7).jpg");
    EXPECT_EQ(PicturePaths::picture_file("Lumora", Layout::Phone, PictureSize::Thumbnail, 7),
              "WallpaperPhotos/LumoraPhotos/PhoneSmall/LumoraFullSmall (7).jpg");
    EXPECT_EQ(PicturePaths::picture_address("Lumora", Layout::Tablet, PictureSize::Full, 12),
              "/WallpaperPhotos/LumoraPhotos/TabletOrginal/LumoraWide%20(12).jpg");
    EXPECT_EQ(PicturePaths::picture_file("Lumora", Layout::Tablet, PictureSize::Full, 12),
              "WallpaperPhotos/LumoraPhotos/TabletOrginal/LumoraWide (12).jpg");
    EXPECT_EQ(PicturePaths::catalog_address("Lumora", layout_of_scene("Menu")),
              "/WallpaperPhotos/LumoraPhotos/Phone.json");
    EXPECT_EQ(PicturePaths::catalog_address("Lumora", layout_of_scene("Yatay")),
              "/WallpaperPhotos/LumoraPhotos/Tablet.json");
    EXPECT_EQ(PicturePaths::symbol_address("Lumora", "New York/.."),
              "/wallpaperPhotos/LumoraPhotos/Symbols/New%20York%2F...jpg");
    EXPECT_EQ(PicturePaths::all_photos_symbol_address("Lumora"),
              "/wallpaperPhotos/LumoraPhotos/Symbols/All%20Photos.jpg");
    EXPECT_EQ(PicturePaths::all_photos_symbol("Lumora"), "wallpaperPhotos/LumoraPhotos/Symbols/All Photos.jpg");
    EXPECT_EQ(table_name("Lumora", Layout::Phone), "Lumorafull");
    EXPECT_EQ(table_name("Lumora", Layout::Tablet), "Lumorawide");
    EXPECT_EQ(scripts::path(scripts::keyword[1]), "Sorgular/KeyB.php");
    EXPECT_EQ(scripts::keyword_slot("KeyC.php"), 2);
    EXPECT_EQ(scripts::keyword_slot("KeyD.php"), std::nullopt);
}

TEST(CatalogRecords, WhatTheWriterWritesTheReaderReadsBack)
{
    std::vector<Resimler> const records
        = { { 7, "", "", 3, "Sea", "S\xC3\xBC\xC3\x9F", "\"q\\" }, { 2147483647, "/a", "/b", -1, "", "", "" } };
    std::string const text = write_catalog(records);
    EXPECT_EQ(
        text,
        R"([{"ID":7,"KucukUrl":"","OrjinalUrl":"","BegeniSayisi":3,"KeyA":"Sea","KeyB":"S\u00FC\u00DF","KeyC":"\"q\\"},)"
        R"({"ID":2147483647,"KucukUrl":"/a","OrjinalUrl":"/b","BegeniSayisi":-1,"KeyA":"","KeyB":"","KeyC":""}])");
    auto document = json::Document::parse(text);
    ASSERT_TRUE(document);
    for (std::size_t i = 0; i < records.size(); ++i) {
        auto read = read_catalog_record(document->root().at(i));
        ASSERT_TRUE(read);
        EXPECT_EQ(*read, records[i]);
    }
}

TEST(CatalogRecords, AnElementBreakingARuleSaysWhich)
{
    struct Case {
        char const* element;
        char const* problem;
    };
    std::string const rest = R"("KucukUrl":"","OrjinalUrl":"","KeyA":"","KeyB":"","KeyC":"")";
    Case const cases[] = {
        { "[1]", "not an object" },
        { R"({"BegeniSayisi":0,REST})", "\"ID\" is missing" },
        { R"({"ID":null,"BegeniSayisi":0,REST})", "\"ID\" is missing" },
        { R"({"ID":"5","BegeniSayisi":0,REST})", "\"ID\" is not an integer within int32" },
        { R"({"ID":5,"BegeniSayisi":1.5,REST})", "\"BegeniSayisi\" is not an integer within int32" },
        { R"({"ID":5,"BegeniSayisi":2147483648,REST})", "\"BegeniSayisi\" is not an integer within int32" },
        { R"({"ID":0,"BegeniSayisi":0,REST})", "\"ID\" is not positive (0)" },
    };
    for (Case const& c : cases) {
        std::string element = c.element;
        if (auto at = element.find("REST"); at != std::string::npos)
            element.replace(at, 4, rest);
        SCOPED_TRACE(element);
        auto document = json::Document::parse(element);
        ASSERT_TRUE(document);
        auto read = read_catalog_record(document->root().is_array() ? document->root().at(0) : document->root());
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error(), c.problem);
    }
    // Texts are taken by their text form; other members are ignored.
    auto document = json::Document::parse(
        R"({"X":1,"KeyC":9,"ID":5,"BegeniSayisi":0,"KucukUrl":"","OrjinalUrl":"","KeyA":"","KeyB":""})");
    ASSERT_TRUE(document);
    auto read = read_catalog_record(document->root());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->KeyC, "9");
}
