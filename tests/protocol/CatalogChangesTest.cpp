// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The changes since a held catalog: the request's query, the reply read back as written, and the
// held records brought up to date only when everything adds up.
#include "protocol/CatalogChanges.h"
#include "protocol/PicturePaths.h"

#include <gtest/gtest.h>

using namespace lumora;
using namespace lumora::protocol;

namespace {

// Follows a catalog update through its three stages: the held tag goes out as a query, the reply
// is parsed into changed records, and these are merged into the held list. A reply carries no
// picture addresses; the reader derives them from the collection and layout it is passed. This
// helper therefore builds its records with the addresses of "Sea" on the phone layout, and tests
// comparing parsed records must pass the same two values.
Resimler record(std::int32_t id, std::int32_t likes)
{
    return Resimler(id, PicturePaths::picture_address("Sea", Layout::Phone, PictureSize::Thumbnail, id),
                    PicturePaths::picture_address("Sea", Layout::Phone, PictureSize::Full, id), likes, "a", "b", "c");
}

// Keeps the order of the pairs and does not sort, which the case with held records out of order
// relies on.
std::vector<Resimler> records(std::vector<std::pair<std::int32_t, std::int32_t>> const& pairs)
{
    std::vector<Resimler> out;
    for (auto [id, likes] : pairs)
        out.push_back(record(id, likes));
    return out;
}

}

TEST(CatalogChangesQuery, CarriesTheTagEncodedAndReadsBackOnlyItself)
{
    // The quotes are part of the tag, so they travel encoded as %22 and must be there again after
    // reading.
    std::string const tag = "\"c1f-00ab-gz\"";
    EXPECT_EQ(catalog_changes_query(tag), "since=%22c1f-00ab-gz%22");
    EXPECT_EQ(held_tag_of_query(catalog_changes_query(tag)), tag);
    // Reading is strict: a further parameter, a bad escape, an empty value or another case of the
    // name gives no tag at all.
    for (std::string_view other : { "", "since=", "x=1", "since=%22a%22&x=1", "since=%zz", "Since=%22a%22" })
        EXPECT_EQ(held_tag_of_query(other), std::nullopt) << other;
}

TEST(CatalogChangesReply, ReadsBackWhatIsWrittenWithTheAddressesOfItsCatalog)
{
    // The 7 is the size of the whole catalog after the update, not the number of changes, so two
    // changes beside it are no error at this stage.
    std::string const text
        = CatalogChangesWriter("\"t\"", 7).add(2, 5, "Sea", "Caf\xC3\xA9", "Blue").add(9, 0, "a", "b", "c").take();
    auto changes = read_catalog_changes(text, "Sea", Layout::Phone);
    ASSERT_TRUE(changes.ok()) << describe(changes.error());
    EXPECT_EQ(changes->tag, "\"t\"");
    EXPECT_EQ(changes->count, 7);
    // Starts from the helper for the addresses and likes, then takes the keywords the writer was
    // given. Record 9 needs no such step, as its keywords are the helper's own.
    Resimler expected = record(2, 5);
    expected.KeyA = "Sea";
    expected.KeyB = "Caf\xC3\xA9";
    expected.KeyC = "Blue";
    EXPECT_EQ(changes->records, (std::vector<Resimler> { expected, record(9, 0) }));

    using Kind = ChangesError::Kind;
    struct Case {
        char const* what;
        std::string text;
        Kind kind;
    };
    // Identifiers must rise strictly, so a repeated 3 already counts as out of order. A member
    // with the wrong type or an identifier of 0 is reported like a missing one.
    Case const refused[] = {
        { "a whole catalog", "[]", Kind::NotAnObject },
        { "no JSON", "{\"tag\":", Kind::NotJson },
        { "no count", R"({"tag":"t","changes":[]})", Kind::MissingMember },
        { "out of order",
          R"({"tag":"t","count":2,"changes":[{"ID":3,"BegeniSayisi":1,"KeyA":"a","KeyB":"b","KeyC":"c"},)"
          R"({"ID":3,"BegeniSayisi":1,"KeyA":"a","KeyB":"b","KeyC":"c"}]})",
          Kind::ChangeOutOfOrder },
        { "a quoted count",
          R"({"tag":"t","count":1,"changes":[{"ID":3,"BegeniSayisi":"1","KeyA":"a","KeyB":"b","KeyC":"c"}]})",
          Kind::ChangeLacksMember },
        { "no identifier", R"({"tag":"t","count":1,"changes":[{"BegeniSayisi":1,"KeyA":"a","KeyB":"b","KeyC":"c"}]})",
          Kind::ChangeLacksMember },
        { "identifier 0",
          R"({"tag":"t","count":1,"changes":[{"ID":0,"BegeniSayisi":1,"KeyA":"a","KeyB":"b","KeyC":"c"}]})",
          Kind::ChangeLacksMember },
        { "a change that is no object", R"({"tag":"t","count":1,"changes":[3]})", Kind::ChangeNotAnObject },
    };
    for (auto const& c : refused) {
        auto changes = read_catalog_changes(c.text, "Sea", Layout::Phone);
        // Stops the test here if the text was accepted, as there would be no error to read below.
        ASSERT_FALSE(changes.ok()) << c.what;
        EXPECT_EQ(changes.error().kind, c.kind) << c.what << ": " << describe(changes.error());
    }
    ChangesError second_out_of_order { Kind::ChangeOutOfOrder, {}, 1, 0, 0 };
    EXPECT_EQ(describe(second_out_of_order), "change 1 is out of order") << "the change is named by its place";
}

TEST(CatalogChangesApplied, ReplaceAndInsertInOrderOrRefuseWhatDoesNotAddUp)
{
    struct Case {
        char const* what;
        std::vector<Resimler> held;
        std::vector<Resimler> changed;
        std::int64_t count;
        std::optional<std::vector<Resimler>> result; // none: refused
    };
    // The count is checked against the merged list. Held 2 and 4 with changes 1, 3 and 5 make five
    // records, as stated; held 1 with change 2 makes two, not the stated 3, and is refused. A
    // removal shows only as a count that is too low. Held records 3 and 1 match their count of 2
    // and are still refused, so order is a check of its own.
    Case const cases[] = {
        { "no changes", records({ { 1, 1 }, { 3, 3 } }), {}, 2, records({ { 1, 1 }, { 3, 3 } }) },
        { "a changed count", records({ { 1, 1 }, { 3, 3 } }), records({ { 3, 9 } }), 2,
          records({ { 1, 1 }, { 3, 9 } }) },
        { "added first, between and last", records({ { 2, 2 }, { 4, 4 } }), records({ { 1, 0 }, { 3, 0 }, { 5, 0 } }),
          5, records({ { 1, 0 }, { 2, 2 }, { 3, 0 }, { 4, 4 }, { 5, 0 } }) },
        { "into an empty catalog", {}, records({ { 1, 0 } }), 1, records({ { 1, 0 } }) },
        { "a count the result does not have", records({ { 1, 1 } }), records({ { 2, 0 } }), 3, std::nullopt },
        { "a removal the changes cannot tell", records({ { 1, 1 }, { 2, 2 } }), {}, 1, std::nullopt },
        { "held out of order", records({ { 3, 3 }, { 1, 1 } }), {}, 2, std::nullopt },
    };
    for (auto const& c : cases) {
        CatalogChanges changes { "\"t\"", c.count, c.changed };
        auto applied = apply_catalog_changes(c.held, changes);
        // Both sides must agree before the results are dereferenced below.
        ASSERT_EQ(applied.ok(), c.result.has_value()) << c.what;
        if (c.result) {
            EXPECT_EQ(*applied, *c.result) << c.what;
        }
    }
}
