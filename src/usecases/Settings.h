// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Result.h"
#include "platform/net/WebSettings.h"

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace CLI {
class App;
class Option;
}

namespace lumora {

// The app's settings: the compiled defaults below, overridden by the settings file
// ($XDG_CONFIG_HOME/lumora/lumora.toml, keys named like the fields), then by command-line flags
// (--server, --connect-timeout, ...; `lumora --help` lists them). Run options (headless, script,
// quit_after, dump_tree, screenshot, first_scene, redraw, frame_stats) are flags only.
struct Settings {
    // The catalog server, possibly with a path prefix (http://host:8787/lumora).
    std::string server = "http://127.0.0.1:8787/";
    // The connectivity probe; empty means the catalog server's "/probe", so nothing leaves the
    // machine unless asked to.
    std::string probe;
    // The store page appended to share texts.
    std::string link = "https://store.lumora.example/apps/lumora";
    // The gallery album: one folder name.
    std::string product_name = "Lumora";
    // The culture; empty means the environment's.
    std::string locale;
    // Empty means the XDG folders.
    std::string data_dir;
    std::string cache_dir;
    // The most the disk cache of downloaded pictures and catalogs may hold, in MiB; 0 keeps nothing.
    double cache_mb = 500;
    double connect_timeout = 10;
    double transfer_timeout = 30;
    // What the permission service answers: Granted, Denied or ShouldAsk.
    std::string permission = "Granted";
    bool editor = false;
    std::string maintainer_token_file;

    bool headless = false;
    double quit_after = -1; // seconds of real time; below 0: never
    std::string script;
    bool dump_tree = false;
    std::string screenshot;
    std::string log_file;
    std::string log_level = "info";
    std::string first_scene = "Start";
    bool sound = true;
    // When frames are drawn: "changes" (only when something visible changed) or "always".
    std::string redraw = "changes";
    std::string frame_stats; // a file for one line of timings per frame, and a summary at exit

    std::string probe_address() const;
    net::WebSettings web_settings() const { return { connect_timeout, transfer_timeout }; }
};

// Why the settings could not be read: one line naming the key, value or flag; or, for --help, the
// help text (the caller prints it and exits with exit_status()).
struct SettingsError {
    std::string message;
    bool help = false;

    int exit_status() const { return help ? 0 : 2; }
};

// $XDG_CONFIG_HOME/lumora/lumora.toml ($HOME/.config when that is unset or not absolute); empty
// when neither is known.
std::filesystem::path default_settings_file();

// Defaults, then the file (a missing file is no error; an empty path means none), then the flags.
// argv[0] is the program name.
Result<Settings, SettingsError> parse_settings(int argc, char** argv, std::filesystem::path const& toml_file);

// The file's settings over those already in `settings`; the problem, if any.
std::optional<SettingsError> read_settings_file(Settings& settings, std::filesystem::path const& toml_file);

// The settings' flags on a command-line parser (CLI11), bound to `settings`; after the parse,
// check() says what is wrong with a value given on the command line.
class SettingsOptions {
public:
    SettingsOptions(CLI::App& app, Settings& settings);
    std::optional<SettingsError> check() const;

private:
    Settings& m_settings;
    std::vector<std::pair<void const*, CLI::Option*>> m_options;
};

// The help's closing words: where the settings file is and how it relates to the flags.
std::string settings_footer(std::filesystem::path const& toml_file);

}
