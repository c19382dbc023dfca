// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/store/Folders.h"

#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace lumora::store {
namespace {

// Checks how the app's data, cache, config and state folders are derived, first from plain values
// and then from the real environment. An absolute XDG value is used as the base; an empty, unset
// or relative one falls back to the usual place under the home folder. In both cases "lumora" is
// appended. The table covers the rules without touching the process or the disk, while the second
// test also creates the folders.
TEST(Folders, XdgValuesAndTheirDefaults)
{
    struct Case {
        char const* name;
        FolderVariables variables;
        char const* data;
        char const* cache;
        char const* config;
        char const* state;
    } const cases[] = {
        { "no XDG values",
          { "/home/u", "", "", "", "" },
          "/home/u/.local/share/lumora",
          "/home/u/.cache/lumora",
          "/home/u/.config/lumora",
          "/home/u/.local/state/lumora" },
        { "absolute XDG values",
          { "/home/u", "/d", "/c", "/k", "/s" },
          "/d/lumora",
          "/c/lumora",
          "/k/lumora",
          "/s/lumora" },
        { "relative XDG values are ignored",
          { "/home/u", "rel/d", "./c", "k", "s" },
          "/home/u/.local/share/lumora",
          "/home/u/.cache/lumora",
          "/home/u/.config/lumora",
          "/home/u/.local/state/lumora" },
        { "mixed",
          { "/home/u", "/d", "", "k", "/s" },
          "/d/lumora",
          "/home/u/.cache/lumora",
          "/home/u/.config/lumora",
          "/s/lumora" },
    };
    // Each variable is judged alone: in the mixed case "/d" is kept while the relative "k" falls
    // back to /home/u/.config.
    for (auto const& c : cases) {
        Folders const folders = Folders::from_variables(c.variables);
        EXPECT_EQ(folders.data, c.data) << c.name;
        EXPECT_EQ(folders.cache, c.cache) << c.name;
        EXPECT_EQ(folders.config, c.config) << c.name;
        EXPECT_EQ(folders.state, c.state) << c.name;
    }
}

TEST(Folders, FromTheEnvironment)
{
    lumora::testing::TempDir dir;
    lumora::testing::ScopedEnv home("HOME", dir.path().string());
    lumora::testing::ScopedEnv data("XDG_DATA_HOME", (dir / "data").string());
    // Unset here and empty on the next line: both must lead to the default under the temporary
    // home.
    lumora::testing::ScopedEnv cache("XDG_CACHE_HOME", std::nullopt);
    lumora::testing::ScopedEnv config("XDG_CONFIG_HOME", "");
    Folders const folders = Folders::from_environment();
    EXPECT_EQ(folders.data, dir / "data/lumora");
    EXPECT_EQ(folders.cache, dir / ".cache/lumora");
    EXPECT_EQ(folders.config, dir / ".config/lumora");

    // Working out the paths creates nothing by itself; the folders are checked on disk only after
    // this call succeeds.
    ASSERT_TRUE(folders.ensure());
    EXPECT_TRUE(std::filesystem::is_directory(folders.data));
    EXPECT_TRUE(std::filesystem::is_directory(folders.cache));
}

}
}
