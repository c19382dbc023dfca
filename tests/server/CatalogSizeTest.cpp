// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The largest set the server makes (100,000 pictures) must fit in what the app takes as one text
// reply: a catalog past that limit is cut off and the app shows no pictures at all.
#include "platform/net/WebSettings.h"
#include "server/http/CatalogFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumora::server {
namespace {

TEST(CatalogSize, TheLargestSetFitsInOneTextReplyOfTheApp)
{
    PictureSet set;
    set.collection = "Lumora";
    set.kind = SetKind::Phone;
    std::vector<PictureRecord> pictures(100000);
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        pictures[i].id = static_cast<std::int32_t>(i + 1);
        pictures[i].likes = 123456;
        // Keywords longer than the seeded ones, and one written with escapes (non-ASCII letters).
        pictures[i].keys = { "Mountains at dusk", "Gr\u00fcn und Blau", "Photography" };
    }
    std::size_t const bytes = write_catalog(set, pictures).size();
    EXPECT_LT(bytes, net::WebSettings {}.max_text_bytes) << bytes << " bytes";
}

}
}
