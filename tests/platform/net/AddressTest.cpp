// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// Joining server addresses with request paths, and the two percent-encodings.
#include "platform/net/Address.h"

#include <gtest/gtest.h>

#include <string>

using namespace lumora::net;

TEST(Address, JoinsWithExactlyOneSlash)
{
    struct Case {
        char const* base;
        char const* path;
        char const* joined;
    } const cases[] = {
        { "http://127.0.0.1:8787", "probe", "http://127.0.0.1:8787/probe" },
        { "http://127.0.0.1:8787/", "probe", "http://127.0.0.1:8787/probe" },
        { "http://127.0.0.1:8787", "/probe", "http://127.0.0.1:8787/probe" },
        { "http://127.0.0.1:8787/", "/probe", "http://127.0.0.1:8787/probe" },
        { "http://host:8787/lumora", "Sorgular/BegenArt.php", "http://host:8787/lumora/Sorgular/BegenArt.php" },
        { "http://host:8787/lumora/", "/WallpaperPhotos/LumoraPhotos/Phone.json",
          "http://host:8787/lumora/WallpaperPhotos/LumoraPhotos/Phone.json" },
        { "http://host/a/b//", "//OtherGames.txt", "http://host/a/b/OtherGames.txt" },
        { "http://host", "", "http://host/" },
        { "http://host/", "/", "http://host/" },
        { "http://host", "a/b/", "http://host/a/b/" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(join_address(c.base, c.path), c.joined) << c.base << " + " << c.path;
}

// Both encoders must agree on the whole table. A space becomes %20 in forms too, not a plus sign,
// and letters beyond ASCII are encoded byte by byte: "ü" is two bytes in UTF-8 and so gives
// %C3%BC.
TEST(Address, PercentEncodesAllButUnreservedBytes)
{
    struct Case {
        // A std::string and not a C string, because one row starts with a zero byte and has to
        // carry its length of 3.
        std::string text;
        char const* encoded;
    } const cases[] = {
        { "Lumorafull", "Lumorafull" },
        { "az-AZ_09.~", "az-AZ_09.~" },
        { "a b", "a%20b" },
        { "a+b&c=d/e?f#g%", "a%2Bb%26c%3Dd%2Fe%3Ff%23g%25" },
        { "Çiçek", "%C3%87i%C3%A7ek" },
        { "ü", "%C3%BC" },
        { std::string("\0\x7F\xFF", 3), "%00%7F%FF" },
        { "", "" },
    };
    for (auto const& c : cases) {
        EXPECT_EQ(percent_encode_path_segment(c.text), c.encoded) << c.text;
        EXPECT_EQ(form_encode(c.text), c.encoded) << c.text;
    }
}
