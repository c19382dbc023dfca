// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// Settings: compiled defaults, the settings file over them, flags over both, and the one-line
// errors for what cannot be used.
#include "usecases/Settings.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

using lumora::parse_settings;
using lumora::Settings;
using lumora::testing::ScopedEnv;
using lumora::testing::TempDir;

namespace {

struct Outcome {
    bool ok = false;
    Settings settings;
    std::string message;
    bool help = false;
    int exit_status = -1;
};

// Runs the parser on the flags, with a settings file holding `toml` (none when nullopt).
Outcome parse(std::vector<std::string> flags, std::optional<std::string> toml = std::nullopt)
{
    TempDir dir;
    auto file = toml ? dir.write("lumora/lumora.toml", *toml) : dir / "lumora/lumora.toml";
    std::vector<std::string> words { "lumora" };
    words.insert(words.end(), flags.begin(), flags.end());
    std::vector<char*> argv;
    argv.reserve(words.size());
    for (auto& w : words)
        argv.push_back(w.data());
    auto result = parse_settings(static_cast<int>(argv.size()), argv.data(), file);
    Outcome out;
    out.ok = result.ok();
    if (result.ok()) {
        out.settings = result.value();
    } else {
        out.message = result.error().message;
        out.help = result.error().help;
        out.exit_status = result.error().exit_status();
    }
    return out;
}

TEST(Settings, LayersAndValues)
{
    struct Case {
        char const* name;
        std::vector<std::string> flags;
        std::optional<std::string> toml;
        std::function<void(Settings const&)> check;
    } const cases[] = {
        { "defaults",
          {},
          std::nullopt,
          [](Settings const& s) {
              EXPECT_EQ(s.server, "http://127.0.0.1:8787/");
              EXPECT_EQ(s.probe, "");
              EXPECT_EQ(s.probe_address(), "http://127.0.0.1:8787/probe");
              EXPECT_EQ(s.product_name, "Lumora");
              EXPECT_TRUE(s.link.starts_with("https://"));
              EXPECT_EQ(s.connect_timeout, 10);
              EXPECT_EQ(s.transfer_timeout, 30);
              EXPECT_EQ(s.cache_mb, 500);
              EXPECT_EQ(s.permission, "Granted");
              EXPECT_FALSE(s.editor);
              EXPECT_FALSE(s.headless);
              EXPECT_LT(s.quit_after, 0);
              EXPECT_EQ(s.first_scene, "Start");
              EXPECT_TRUE(s.sound);
              EXPECT_EQ(s.data_dir, "");
              EXPECT_EQ(s.locale, "");
          } },
        { "file over defaults",
          {},
          "server = \"http://10.0.0.5:9000/lumora\"\nconnect_timeout = 3\ntransfer_timeout = 7.5\n"
          "permission = \"Denied\"\nsound = false\neditor = true\nproduct_name = \"Duvar\"\nlocale = \"tr-TR\"\n",
          [](Settings const& s) {
              EXPECT_EQ(s.server, "http://10.0.0.5:9000/lumora");
              EXPECT_EQ(s.probe_address(), "http://10.0.0.5:9000/lumora/probe");
              EXPECT_EQ(s.connect_timeout, 3);
              EXPECT_EQ(s.transfer_timeout, 7.5);
              EXPECT_EQ(s.permission, "Denied");
              EXPECT_FALSE(s.sound);
              EXPECT_TRUE(s.editor);
              EXPECT_EQ(s.product_name, "Duvar");
              EXPECT_EQ(s.locale, "tr-TR");
              EXPECT_EQ(s.web_settings().connect_timeout_seconds, 3);
          } },
        { "flags over the file",
          { "--server", "https://[::1]:8443/", "--probe=https://example.org/", "--connect-timeout", "2", "--permission",
            "ShouldAsk", "--sound", "--headless", "--quit-after", "1.5", "--script", "walk.txt", "--dump-tree",
            "--first-scene", "Menu", "--data-dir", "/tmp/d" },
          "server = \"http://10.0.0.5:9000/\"\nconnect_timeout = 3\npermission = \"Denied\"\nsound = false\n",
          [](Settings const& s) {
              EXPECT_EQ(s.server, "https://[::1]:8443/");
              EXPECT_EQ(s.probe_address(), "https://example.org/");
              EXPECT_EQ(s.connect_timeout, 2);
              EXPECT_EQ(s.permission, "ShouldAsk");
              EXPECT_TRUE(s.sound);
              EXPECT_TRUE(s.headless);
              EXPECT_EQ(s.quit_after, 1.5);
              EXPECT_EQ(s.script, "walk.txt");
              EXPECT_TRUE(s.dump_tree);
              EXPECT_EQ(s.first_scene, "Menu");
              EXPECT_EQ(s.data_dir, "/tmp/d");
          } },
        { "no-sound flag", { "--no-sound" }, std::nullopt, [](Settings const& s) { EXPECT_FALSE(s.sound); } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto out = parse(c.flags, c.toml);
        ASSERT_TRUE(out.ok) << out.message;
        c.check(out.settings);
    }
}

TEST(Settings, ErrorsNameWhatIsWrong)
{
    struct Case {
        std::vector<std::string> flags;
        std::optional<std::string> toml;
        std::vector<std::string> mentions; // all of these are in the one line
    } const cases[] = {
        { {}, "colour = \"blue\"\n", { "lumora.toml", "unknown key", "colour" } },
        { {}, "[server]\nhost = \"x\"\n", { "lumora.toml", "server", "expected a text" } },
        { {}, "server = \"ftp://host/\"\n", { "lumora.toml", "server", "http" } },
        { {}, "server = \"http:///nohost\"\n", { "server", "no host" } },
        { {}, "connect_timeout = 0\n", { "lumora.toml", "connect_timeout", "above 0" } },
        { {}, "transfer_timeout = \"30\"\n", { "transfer_timeout", "expected a number" } },
        { {}, "permission = \"Maybe\"\n", { "permission", "Granted, Denied, ShouldAsk" } },
        { {}, "headless = true\n", { "unknown key", "headless" } },
        { {}, "server = \n", { "lumora.toml:1:" } },
        { {}, "product_name = \"../up\"\n", { "product_name", "folder name" } },
        { { "--server", "127.0.0.1:8787" }, std::nullopt, { "--server", "http" } },
        { { "--server", "http://host:99999/" }, std::nullopt, { "--server", "port" } },
        { { "--probe", "http://exa mple.org/" }, std::nullopt, { "--probe", "spaces" } },
        { { "--transfer-timeout", "-1" }, std::nullopt, { "--transfer-timeout" } },
        { {}, "transfer_timeout = 1e16\n", { "transfer_timeout", "more than a day" } },
        { { "--connect-timeout", "86401" }, std::nullopt, { "--connect-timeout", "more than a day" } },
        { { "--quit-after", "inf" }, std::nullopt, { "--quit-after" } },
        { { "--connect-timeout", "soon" }, std::nullopt, { "--connect-timeout" } },
        { { "--permission", "granted" }, std::nullopt, { "--permission", "ShouldAsk" } },
        { { "--cache-mb", "-1" }, std::nullopt, { "--cache-mb", "from 0" } },
        { {}, "cache_mb = nan\n", { "cache_mb", "from 0" } },
        { { "--colour", "blue" }, std::nullopt, { "--colour" } },
        { { "--quit-after" }, std::nullopt, { "--quit-after" } },
        // A flag cannot repair a bad file: the file is named even when the flag is fine.
        { { "--server", "http://127.0.0.1:1/" }, "server = 5\n", { "lumora.toml", "server" } },
    };
    for (auto const& c : cases) {
        auto out = parse(c.flags, c.toml);
        SCOPED_TRACE(c.toml.value_or("") + (c.flags.empty() ? "" : c.flags[0]));
        ASSERT_FALSE(out.ok);
        EXPECT_FALSE(out.help);
        EXPECT_EQ(out.exit_status, 2);
        EXPECT_EQ(out.message.find('\n'), std::string::npos) << out.message;
        for (auto const& m : c.mentions)
            EXPECT_NE(out.message.find(m), std::string::npos) << "\"" << m << "\" not in: " << out.message;
    }
}

TEST(Settings, HelpListsTheFlagsEvenWhenTheFileIsBad)
{
    for (auto const& toml : { std::optional<std::string> {}, std::optional<std::string> { "colour = 1\n" } }) {
        auto out = parse({ "--help" }, toml);
        ASSERT_FALSE(out.ok);
        EXPECT_TRUE(out.help);
        EXPECT_EQ(out.exit_status, 0);
        for (char const* flag : { "--server", "--probe", "--headless", "--quit-after", "--script", "--dump-tree",
                                  "--data-dir", "--cache-dir", "--connect-timeout", "--permission", "--no-sound" })
            EXPECT_NE(out.message.find(flag), std::string::npos) << flag;
    }
}

TEST(Settings, FileFollowsXdgConfigHome)
{
    {
        ScopedEnv config("XDG_CONFIG_HOME", "/tmp/conf");
        EXPECT_EQ(lumora::default_settings_file(), "/tmp/conf/lumora/lumora.toml");
    }
    {
        ScopedEnv config("XDG_CONFIG_HOME", "relative/conf");
        ScopedEnv home("HOME", "/home/u");
        EXPECT_EQ(lumora::default_settings_file(), "/home/u/.config/lumora/lumora.toml");
    }
}

}
