// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// Favourites documents: what is refused (and why), the round trip, and how an import merges.
#include "usecases/FavouritesTransfer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace lumora {

namespace {

// The text is compared whole, so a change in key order or spacing fails here too. The identifiers
// are out of numeric order on purpose: a sorted result would not pass.
TEST(FavouritesTransfer, DocumentRoundTripKeepsCollectionSetAndOrder)
{
    FavouritesExport out { "Lumora", protocol::Layout::Tablet, { 12, 5, 40 } };
    std::string text = write_favourites_export(out);
    EXPECT_EQ(text, R"({"collection":"Lumora","set":"Tablet","identifiers":[12,5,40]})");
    auto back = read_favourites_export(text);
    ASSERT_TRUE(back) << describe(back.error());
    EXPECT_EQ(back->collection, "Lumora");
    EXPECT_EQ(back->set, protocol::Layout::Tablet);
    EXPECT_EQ(back->identifiers, (std::vector<std::int32_t> { 12, 5, 40 }));
}

TEST(FavouritesTransfer, AnythingButAFavouritesDocumentIsRefusedWithItsCause)
{
    using Kind = FavouritesFileError::Kind;
    struct Case {
        char const* text;
        Kind kind;
        // Position in the identifiers array of the one refused, counted from 0. The other kinds
        // concern the document as a whole and are expected to leave it at 0.
        std::size_t index = 0;
    };
    // The cases go from the outside in: the text, the object, its collection, set and identifiers,
    // then a single identifier. An empty collection counts as a missing one. 2147483648 is one
    // above the largest std::int32_t, so it has to be refused rather than wrapped to a negative
    // number. In [3,"7"] the 3 passes and the string at index 1 is the one named.
    Case const cases[] {
        { "garbage \x01\xFF", Kind::NotJson },
        { "[1,2,3]", Kind::NotAnObject },
        { R"({"set":"Phone","identifiers":[]})", Kind::NoCollection },
        { R"({"collection":"","set":"Phone","identifiers":[]})", Kind::NoCollection },
        { R"({"collection":"Lumora","set":"Watch","identifiers":[]})", Kind::NoSet },
        { R"({"collection":"Lumora","set":"Phone"})", Kind::NoIdentifiers },
        { R"({"collection":"Lumora","set":"Phone","identifiers":{"a":1}})", Kind::NoIdentifiers },
        { R"({"collection":"Lumora","set":"Phone","identifiers":[3,"7"]})", Kind::BadIdentifier, 1 },
        { R"({"collection":"Lumora","set":"Phone","identifiers":[0]})", Kind::BadIdentifier, 0 },
        { R"({"collection":"Lumora","set":"Phone","identifiers":[4,-2]})", Kind::BadIdentifier, 1 },
        { R"({"collection":"Lumora","set":"Phone","identifiers":[2147483648]})", Kind::BadIdentifier, 0 },
        { R"({"collection":"Lumora","set":"Phone","identifiers":[1.5]})", Kind::BadIdentifier, 0 },
    };
    for (auto const& c : cases) {
        auto read = read_favourites_export(c.text);
        ASSERT_FALSE(read) << c.text;
        EXPECT_EQ(read.error().kind, c.kind) << c.text << ": " << describe(read.error());
        EXPECT_EQ(read.error().index, c.index) << c.text;
    }
    // The line an import shows names the identifier as the file has it.
    EXPECT_EQ(describe(read_favourites_export(R"({"collection":"L","set":"Phone","identifiers":[4,-2]})").error()),
              "not a favourites file: identifier 1 (-2) is not a positive picture number");
}

// Traced: 4 and 9 are in the list already (2 there), 7 and 2 go on the end in incoming order (2
// added), and 100 fails the id < 50 test that stands for the catalog (1 left out). The second 7 is
// in none of the three counts, so they sum to 5 for 6 incoming identifiers.
TEST(FavouritesTransfer, MergeAppendsNewCatalogPicturesOnceAndCountsTheRest)
{
    FavouriteList favourites { 9, 4 };
    std::vector<std::int32_t> incoming { 4, 7, 100, 7, 2, 9 };
    auto merge = merge_favourites(favourites, incoming, [](std::int32_t id) { return id < 50; });
    EXPECT_EQ(favourites, (std::vector<std::int32_t> { 9, 4, 7, 2 }));
    // The merged ones count as favourites at once; the one left out does not.
    EXPECT_TRUE(favourites.contains(7) && favourites.contains(2));
    EXPECT_FALSE(favourites.contains(100));
    EXPECT_EQ(merge.added, 2);
    EXPECT_EQ(merge.already_there, 2);
    EXPECT_EQ(merge.not_in_catalog, 1);
    EXPECT_EQ(merge.summary(), "Imported 2 favourites (2 already there, 1 not in this collection)");
    // With one added the noun is singular, and counts of zero drop the whole bracket.
    EXPECT_EQ((FavouritesMerge { 1, 0, 0 }.summary()), "Imported 1 favourite");
}

TEST(FavouritesTransfer, FavouritesFileWrittenAsTheAppWritesIt)
{
    lumora::testing::TempDir dir;
    auto file = dir / "Favori.json";
    std::vector<std::int32_t> ids { 3, 1, 2 };
    ASSERT_TRUE(write_favourites_file(file, ids));
    // The app's own file is a bare array, without the collection and set that an export carries.
    EXPECT_EQ(dir.read("Favori.json"), "[3,1,2]");
    EXPECT_EQ(read_favourites_file(file), ids);
}

// Where an export may not go says which refusal it is and what it is about; only a file there to
// replace may be overridden.
TEST(FavouritesTransfer, AnExportThatWouldDestroySomethingIsRefusedByKind)
{
    lumora::testing::TempDir dir;
    dir.write("own/Favori.json", "[1]");
    dir.write("taken.json", "the user's own file");
    std::filesystem::create_directories(dir / "folder.json");
    // The link leads to a regular file, yet the export must judge the link itself: following it
    // would report Exists, which replace could override.
    std::filesystem::create_symlink(dir / "taken.json", dir / "link.json");
    // With replace off, a target that is already there has to be refused; the cases below share
    // this place.
    ExportPlace const place { .replace = false, .own_folders = { dir / "own" } };
    using Kind = ExportRefusal::Kind;
    struct Case {
        std::filesystem::path file;
        Kind kind;
        // Filled only where the refusal is about a folder: the missing one for NoFolder, the
        // protected one for InOwnFolder.
        std::filesystem::path folder;
    } const cases[] = {
        { dir / "taken.json", Kind::Exists, {} },
        { dir / "nowhere" / "out.json", Kind::NoFolder, dir / "nowhere" },
        { dir / "own" / "out.json", Kind::InOwnFolder, dir / "own" },
        { dir / "link.json", Kind::NotARegularFile, {} },
        { dir / "folder.json", Kind::NotARegularFile, {} },
    };
    for (Case const& c : cases) {
        auto written = write_favourites_export_file(c.file, "{}", place);
        ASSERT_FALSE(written) << c.file;
        EXPECT_EQ(written.error().kind, c.kind) << c.file;
        EXPECT_EQ(written.error().file, c.file);
        EXPECT_EQ(written.error().folder, c.folder) << c.file;
        EXPECT_EQ(written.error().exists(), c.kind == Kind::Exists) << c.file;
    }
    // Neither the direct attempt nor the one through link.json may have touched the content. The
    // same path with replace set then succeeds, which shows that Exists is the refusal a caller
    // can override.
    EXPECT_EQ(dir.read("taken.json"), "the user's own file");
    EXPECT_TRUE(write_favourites_export_file(dir / "taken.json", "{}", { .replace = true, .own_folders = {} }));
    EXPECT_EQ(dir.read("taken.json"), "{}");
}

}

}
