// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The keyword editor's catalog file, written in a loop by a child killed at random moments (kill
// -9): always the old catalog or the new one, never torn, and no temporary left after a start.
#include "platform/json/Document.h"
#include "platform/store/Files.h"
#include "protocol/CatalogRecords.h"
#include "support/KillWhileWriting.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <vector>

namespace lumora {
namespace {

using testing::TempDir;
namespace fs = std::filesystem;

// A kill can fall after the next write has replaced the file but before that write is reported, so
// the version after `last` is as valid as `last` itself.
void expect_version(std::int64_t found, std::int64_t last)
{
    EXPECT_TRUE(found == last || found == last + 1) << "version " << found << " after the write of " << last;
}

TEST(KillWhileWriting, KeywordEditorsCatalogFileIsOldOrNew)
{
    TempDir dir;
    fs::path const file = dir / "Phone.json";
    // Every one of the 60 records carries the version in its like count, so a file mixed from two
    // writes shows up as records that disagree with the expected versions.
    auto catalog = [](std::int64_t version) {
        std::vector<Resimler> records;
        for (std::int32_t id = 1; id <= 60; ++id)
            records.push_back({ id, "k/" + std::to_string(id) + ".jpg", "o/" + std::to_string(id) + ".jpg",
                                static_cast<std::int32_t>(version), "Sea", "Night", "Blue" });
        return protocol::write_catalog(records);
    };
    // Version 0 is in place before any child runs, so there is a whole catalog to find even if the
    // first write never finishes.
    ASSERT_TRUE(store::write_file_atomic(file, catalog(0)));
    // The first callback is the write that gets interrupted; the second inspects what is left on
    // disk, given the last write known to be complete.
    testing::kill_while_writing(
        200, [&](std::int64_t n) { (void)store::write_file_atomic(file, catalog(n)); },
        [&](std::int64_t last) {
            auto text = store::read_file(file);
            ASSERT_TRUE(text.ok());
            auto document = json::Document::parse(*text);
            ASSERT_TRUE(document.ok()) << "torn catalog";
            ASSERT_EQ(document->root().size(), 60u);
            for (std::size_t i = 0; i < 60; ++i) {
                auto record = protocol::read_catalog_record(document->root().at(i));
                ASSERT_TRUE(record.ok());
                expect_version(record->BegeniSayisi, last);
            }
            // Clean-up runs after the catalog has been read, as it would at a start, and the
            // folder must then hold no name with the temporary marker.
            store::remove_stale_temporaries(dir.path());
            for (auto const& entry : fs::directory_iterator(dir.path()))
                EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
        });
}

}
}
