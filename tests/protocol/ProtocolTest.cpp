// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// What the app and the server agree on: the keyword rule, the paths both build, the catalog
// record's reading rules and the writer that the reader must read back.
#include "platform/json/Document.h"
#include "protocol/CatalogRecords.h"
#include "protocol/Keyword.h"
#include "protocol/PicturePaths.h"
#include "protocol/Scripts.h"
#include "protocol/SizedPicture.h"
#include "protocol/Tables.h"

#include <gtest/gtest.h>

using namespace lumora;
using namespace lumora::protocol;

// Checks the rules shared by app and server at their edges: values just inside and just outside a
// limit, and texts that must survive being written and read back. Most tests walk a table of cases
// and trace the current one, so a failure names its input. The functions are called directly on
// values, and no test depends on another having run.
TEST(KeywordRule, RefusesSeparatorsControlsAndBrokenUtf8)
{
    struct Case {
        char const* keyword;
        bool storable;
    };
    // The rule looks at decoded characters, not bytes: C2 85 is U+0085, a control character, while
    // C2 A0 is U+00A0 and passes. Decoding is strict. C0 AF would give 0x2F, the slash, in two
    // bytes where one is enough; ED A0 80 would give U+D800, and F4 90 80 80 would give U+110000.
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
        // PrintToString escapes the bytes, so that broken UTF-8 stays readable in the failure
        // message.
        SCOPED_TRACE(::testing::PrintToString(std::string(c.keyword)));
        EXPECT_EQ(is_storable_keyword(c.keyword), c.storable);
    }
    // Symbol names follow a tighter rule than keywords because they become file names: empty is a
    // storable keyword but no symbol name, and neither is a parent folder or a name with a slash.
    EXPECT_FALSE(is_symbol_name(""));
    EXPECT_FALSE(is_symbol_name(".."));
    EXPECT_FALSE(is_symbol_name("a/b"));
    EXPECT_TRUE(is_symbol_name("New York"));
}

TEST(PicturePaths, AddressesMatchTheFilesOnDiskForBothLayouts)
{
    // An address starts with a slash and has its spaces encoded, while the file is a relative path
    // with plain spaces; parentheses stay as they are in both. The spelling of the folder names is
    // part of the agreement and has to match on both sides.
    EXPECT_EQ(PicturePaths::picture_address("Lumora", Layout::Phone, PictureSize::Thumbnail, 7),
              "/WallpaperPhotos/LumoraPhotos/PhoneSmall/LumoraFullSmall%20(7).jpg");
    EXPECT_EQ(PicturePaths::picture_file("Lumora", Layout::Phone, PictureSize::Thumbnail, 7),
              "WallpaperPhotos/LumoraPhotos/PhoneSmall/LumoraFullSmall (7).jpg");
    EXPECT_EQ(PicturePaths::picture_address("Lumora", Layout::Tablet, PictureSize::Full, 12),
              "/WallpaperPhotos/LumoraPhotos/TabletOrginal/LumoraWide%20(12).jpg");
    EXPECT_EQ(PicturePaths::picture_file("Lumora", Layout::Tablet, PictureSize::Full, 12),
              "WallpaperPhotos/LumoraPhotos/TabletOrginal/LumoraWide (12).jpg");
    // The scene name picks the layout: "Menu" gives the phone catalog and "Yatay" the tablet one.
    EXPECT_EQ(PicturePaths::catalog_address("Lumora", layout_of_scene("Menu")),
              "/WallpaperPhotos/LumoraPhotos/Phone.json");
    EXPECT_EQ(PicturePaths::catalog_address("Lumora", layout_of_scene("Yatay")),
              "/WallpaperPhotos/LumoraPhotos/Tablet.json");
    // The slash inside the name becomes %2F, so the name remains a single segment and its ".."
    // cannot climb. The three dots are those two and the one of ".jpg". The root of the symbols
    // starts with a small w, unlike that of the pictures.
    EXPECT_EQ(PicturePaths::symbol_address("Lumora", "New York/.."),
              "/wallpaperPhotos/LumoraPhotos/Symbols/New%20York%2F...jpg");
    EXPECT_EQ(PicturePaths::all_photos_symbol_address("Lumora"),
              "/wallpaperPhotos/LumoraPhotos/Symbols/All%20Photos.jpg");
    EXPECT_EQ(PicturePaths::all_photos_symbol("Lumora"), "wallpaperPhotos/LumoraPhotos/Symbols/All Photos.jpg");
    EXPECT_EQ(table_name("Lumora", Layout::Phone), "Lumorafull");
    EXPECT_EQ(table_name("Lumora", Layout::Tablet), "Lumorawide");
    EXPECT_EQ(scripts::path(scripts::keyword[1]), "Sorgular/KeyB.php");
    // Slots count from 0, in line with keyword[1] being KeyB above; a script outside the table has
    // no slot.
    EXPECT_EQ(scripts::keyword_slot("KeyC.php"), 2);
    EXPECT_EQ(scripts::keyword_slot("KeyD.php"), std::nullopt);
}

TEST(CatalogRecords, WhatTheWriterWritesTheReaderReadsBack)
{
    // Chosen for the edges: letters beyond ASCII, a quote and a backslash to escape, empty texts,
    // the largest int32 as identifier and a negative number of likes.
    std::vector<Resimler> const records
        = { { 7, "", "", 3, "Sea", "S\xC3\xBC\xC3\x9F", "\"q\\" }, { 2147483647, "/a", "/b", -1, "", "", "" } };
    std::string const text = write_catalog(records);
    // The exact text is pinned as well, since a round trip alone would not notice a change of
    // member order or escaping.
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
    using Kind = RecordError::Kind;
    struct Case {
        char const* element;
        RecordError problem;
    };
    // The text members that most cases share. The word REST in an element is replaced by them,
    // which leaves the member under test in view.
    std::string const rest = R"("KucukUrl":"","OrjinalUrl":"","KeyA":"","KeyB":"","KeyC":"")";
    // A null counts as missing, while a quoted "5" is present but no integer. 2147483648 is one
    // above the int32 limit. Likes may be 0, but an identifier of 0 is an int32 that fails the
    // later check for being positive.
    Case const cases[] = {
        { "[1]", { Kind::NotAnObject, "" } },
        { R"({"BegeniSayisi":0,REST})", { Kind::Missing, "ID" } },
        { R"({"ID":null,"BegeniSayisi":0,REST})", { Kind::Missing, "ID" } },
        { R"({"ID":"5","BegeniSayisi":0,REST})", { Kind::NotInt32, "ID" } },
        { R"({"ID":5,"BegeniSayisi":1.5,REST})", { Kind::NotInt32, "BegeniSayisi" } },
        { R"({"ID":5,"BegeniSayisi":2147483648,REST})", { Kind::NotInt32, "BegeniSayisi" } },
        { R"({"ID":5,"BegeniSayisi":0,"KucukUrl":"","OrjinalUrl":"","KeyA":"","KeyB":""})", { Kind::Missing, "KeyC" } },
        { R"({"ID":0,"BegeniSayisi":0,REST})", { Kind::NotPositive, "ID" } },
    };
    for (Case const& c : cases) {
        std::string element = c.element;
        // Cases without the placeholder, such as the one lacking KeyC, are parsed as they stand.
        if (auto at = element.find("REST"); at != std::string::npos)
            element.replace(at, 4, rest);
        SCOPED_TRACE(element);
        auto document = json::Document::parse(element);
        ASSERT_TRUE(document);
        // The first case wraps its number in an array, so the element read is the 1 inside it; in
        // the others the root is the record.
        auto read = read_catalog_record(document->root().is_array() ? document->root().at(0) : document->root());
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error(), c.problem);
    }
    // The log names the member and what is wrong with it.
    EXPECT_EQ(describe(RecordError { Kind::NotInt32, "ID" }), "\"ID\" is not an integer within int32");
    // With no member to name, the message leaves out the quoted name.
    EXPECT_EQ(describe(RecordError { Kind::NotAnObject, "" }), "not an object");
    // Texts are taken by their text form; other members are ignored.
    auto document = json::Document::parse(
        R"({"X":1,"KeyC":9,"ID":5,"BegeniSayisi":0,"KucukUrl":"","OrjinalUrl":"","KeyA":"","KeyB":""})");
    ASSERT_TRUE(document);
    auto read = read_catalog_record(document->root());
    ASSERT_TRUE(read);
    // KeyC was the number 9 in the text and is read as the string "9".
    EXPECT_EQ(read->KeyC, "9");
}

TEST(SizedPicturePath, TheAddressItWritesItReadsBack)
{
    // The size comes before the identifier in the path, and the fields of the request follow the
    // same order.
    std::string const address = SizedPicturePath::address("Lumora", { 3840, 2160 }, 7);
    EXPECT_EQ(address, "/WallpaperPhotos/LumoraPhotos/Fit/3840x2160/7.jpg");
    auto read = SizedPicturePath::parse(address);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, (SizedPictureRequest { "Lumora", { 3840, 2160 }, 7 }));
    EXPECT_EQ(SizedPicturePath::size_text({ 1440, 2560 }), "1440x2560");
    EXPECT_EQ(SizedPicturePath::parse_size("1440x2560"), (PixelSize { 1440, 2560 }));

    EXPECT_EQ(SizedPicturePath::original_address("Lumora", 7), "/WallpaperPhotos/LumoraPhotos/Original/7");
    auto original = SizedPicturePath::parse_original(SizedPicturePath::original_address("Lumora", 7));
    ASSERT_TRUE(original);
    EXPECT_EQ(*original, (OriginalRequest { "Lumora", 7 }));
    // Addresses of originals end in the bare number, so an extension makes the identifier bad.
    // With another folder in place of "Original" the path belongs to a different route, which is a
    // separate error.
    EXPECT_EQ(SizedPicturePath::parse_original("/WallpaperPhotos/LumoraPhotos/Original/7.jpg").error(),
              SizedPathError::BadIdentifier);
    EXPECT_EQ(SizedPicturePath::parse_original("/WallpaperPhotos/LumoraPhotos/Fit/7").error(),
              SizedPathError::NotThisRoute);
}

TEST(SizedPicturePath, OnlyCanonicalSizesWithinTheBoundsAreAsked)
{
    struct Case {
        char const* address;
        // Empty means that the address is accepted.
        std::optional<SizedPathError> error;
    };
    // A side may be 64 to 7680 pixels, and the area is limited too: 6000x7000 has both sides in
    // range but is refused at 42 million pixels, while 5000x7680 passes at 38.4 million. Leading
    // zeros, signs and a capital X are refused, so one size has one spelling. Identifiers follow
    // the same rule up to 2147483647; here 0 is accepted, though a catalog record may not have it.
    Case const cases[] = {
        { "/WallpaperPhotos/LumoraPhotos/Fit/64x64/0.jpg", std::nullopt },
        { "/WallpaperPhotos/LumoraPhotos/Fit/7680x4320/2147483647.jpg", std::nullopt },
        { "/WallpaperPhotos/LumoraPhotos/Fit/5000x7680/1.jpg", std::nullopt }, // 38.4 MP
        { "/WallpaperPhotos/LumoraPhotos/Fit/63x100/1.jpg", SizedPathError::BadSize },
        { "/WallpaperPhotos/LumoraPhotos/Fit/7681x100/1.jpg", SizedPathError::BadSize },
        { "/WallpaperPhotos/LumoraPhotos/Fit/6000x7000/1.jpg", SizedPathError::BadSize }, // 42 MP
        { "/WallpaperPhotos/LumoraPhotos/Fit/0640x480/1.jpg", SizedPathError::BadSize },
        { "/WallpaperPhotos/LumoraPhotos/Fit/640X480/1.jpg", SizedPathError::BadSize },
        { "/WallpaperPhotos/LumoraPhotos/Fit/640x/1.jpg", SizedPathError::BadSize },
        { "/WallpaperPhotos/LumoraPhotos/Fit/+640x480/1.jpg", SizedPathError::BadSize },
        { "/WallpaperPhotos/LumoraPhotos/Fit/99999999999x480/1.jpg", SizedPathError::BadSize },
        { "/WallpaperPhotos/LumoraPhotos/Fit/640x480/07.jpg", SizedPathError::BadIdentifier },
        { "/WallpaperPhotos/LumoraPhotos/Fit/640x480/-7.jpg", SizedPathError::BadIdentifier },
        { "/WallpaperPhotos/LumoraPhotos/Fit/640x480/2147483648.jpg", SizedPathError::BadIdentifier },
        { "/WallpaperPhotos/LumoraPhotos/Fit/640x480/7.png", SizedPathError::BadIdentifier },
        { "/WallpaperPhotos/LumoraPhotos/PhoneOrginal/LumoraFull%20(7).jpg", SizedPathError::NotThisRoute },
        { "/WallpaperPhotos/LumoraPhotos/Fit/640x480", SizedPathError::NotThisRoute },
        { "/WallpaperPhotos/Photos/Fit/640x480/7.jpg", SizedPathError::NotThisRoute },
        { "/WallpaperPhotos/Lu-mora/Fit/640x480/7.jpg", SizedPathError::NotThisRoute },
        { "WallpaperPhotos/LumoraPhotos/Fit/640x480/7.jpg", SizedPathError::NotThisRoute },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.address);
        auto read = SizedPicturePath::parse(std::string_view(c.address));
        if (c.error) {
            ASSERT_FALSE(read);
            EXPECT_EQ(read.error(), *c.error);
        } else {
            // For accepted addresses the test checks just that they parse, not the values read.
            EXPECT_TRUE(read);
        }
    }
}

TEST(SizedPicturePath, AnOriginalTooSmallGivesTheLargestCutOfTheShapeAsked)
{
    struct Case {
        PixelSize original, asked, served;
    };
    // Sizes are width by height. If the largest cut of the asked shape is at least the asked size,
    // the asked size is served; otherwise the cut itself is, so nothing is enlarged. From
    // 3000x6000 the full width gives 3000 * 2160 / 3840 = 1687.5, rounded down to 1687. From
    // 4000x2000 the height is the limit: 2000 * 3840 / 2160 = 3555.6, so 3555. In the last case 1
    // * 64 / 7680 would round down to 0, and the height is held at 1.
    Case const cases[] = {
        { { 6000, 4000 }, { 3840, 2160 }, { 3840, 2160 } },
        { { 4000, 6000 }, { 3840, 2160 }, { 3840, 2160 } }, // a 4000x2250 cut holds it
        { { 3000, 6000 }, { 3840, 2160 }, { 3000, 1687 } },
        { { 4000, 2000 }, { 3840, 2160 }, { 3555, 2000 } },
        { { 1000, 1000 }, { 2048, 2048 }, { 1000, 1000 } },
        { { 1, 3000 }, { 7680, 64 }, { 1, 1 } },
    };
    for (Case const& c : cases) {
        EXPECT_EQ(SizedPicturePath::served_size(c.original, c.asked), c.served);
    }
}
