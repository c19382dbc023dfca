// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "usecases/Settings.h"

#include "platform/net/Address.h"
#include "platform/net/WebAddress.h"
#include "platform/store/Files.h"

#include "platform/core/Log.h"

#include <CLI/CLI.hpp>
#include <toml++/toml.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <system_error>
#include <variant>
#include <vector>

namespace lumora {

namespace {

// A settings file is a few lines.
constexpr std::uint64_t max_settings_file_bytes = std::uint64_t { 1 } << 20;

// A problem with a value, in words; "" when the value is fine.
using Check = std::string (*)(Settings const&);

// One setting: its key in the file (null for flags only), its flag, its field and its check.
struct Entry {
    char const* key;
    // In CLI11's syntax: several names may stand here, separated by commas, and a "!" marks one
    // that sets the flag to false.
    char const* flag;
    // Null for the bool entries, which take no value. Text and number entries need a name here,
    // because SettingsOptions passes it on to CLI11.
    char const* type_name;
    char const* help;
    // The kind of member held here decides which TOML type the file may give, the wording of a
    // type error, and whether the command line gets a flag or an option with a value.
    std::variant<std::string Settings::*, double Settings::*, bool Settings::*> member;
    // Takes the whole Settings, so it runs after the value has been stored. Null means that any
    // value of the right type will do.
    Check check = nullptr;
};

bool has_control_or_space(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char c) {
        // Where char is signed, a UTF-8 byte such as 0xC4 is negative (-60) and would pass for a
        // control character without this cast.
        auto b = static_cast<unsigned char>(c);
        return b <= 0x20 || b == 0x7F;
    });
}

// Durations are bounded so that every conversion to a clock's ticks stays in range.
constexpr double longest_duration_seconds = 86'400;

std::string positive_seconds(double value)
{
    // The finite test catches NaN, which fails every comparison and would otherwise be reported
    // below as more than a day.
    if (!std::isfinite(value) || value <= 0)
        return "not a number of seconds above 0";
    return value <= longest_duration_seconds ? std::string {} : std::string("more than a day (86400 seconds)");
}

std::vector<Entry> const& entries()
{
    // One table serves both the file and the command line, so a new setting is added here once. It
    // is static because SettingsOptions keeps pointers to its entries.
    static std::vector<Entry> const table {
        { "server", "--server", "URL", "Catalog server address (http or https, may end in a path prefix)",
          &Settings::server, [](Settings const& s) { return net::web_address_problem(s.server); } },
        { "probe", "--probe", "URL", "Connectivity probe address (default: the catalog server's /probe)",
          &Settings::probe,
          [](Settings const& s) { return s.probe.empty() ? std::string {} : net::web_address_problem(s.probe); } },
        { "link", "--link", "URL", "Store page appended to share texts", &Settings::link,
          [](Settings const& s) { return net::web_address_problem(s.link); } },
        { "product_name", "--product-name", "NAME", "Product name: the gallery album", &Settings::product_name,
          [](Settings const& s) {
              // The album is a folder of its own under the pictures folder.
              auto const& n = s.product_name;
              // "." and ".." would name the pictures folder itself or its parent, and a "/" would
              // reach into another folder. Spaces and UTF-8 letters are fine.
              bool bad = n.empty() || n == "." || n == ".." || n.find('/') != std::string::npos
                  || std::any_of(n.begin(), n.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
              return bad ? std::string("not a single folder name") : std::string {};
          } },
        { "locale", "--locale", "NAME", "Culture, for example tr-TR (default: from the environment)", &Settings::locale,
          [](Settings const& s) {
              // An empty locale passes, since there is no character to refuse; it stands for the
              // environment's culture.
              return has_control_or_space(s.locale) ? std::string("not a locale name") : std::string {};
          } },
        { "data_dir", "--data-dir", "DIR", "Data folder (default: $XDG_DATA_HOME/lumora)", &Settings::data_dir },
        { "cache_dir", "--cache-dir", "DIR", "Cache folder (default: $XDG_CACHE_HOME/lumora)", &Settings::cache_dir },
        { "cache_mb", "--cache-mb", "MIB", "Most the cache of downloaded pictures may hold, in MiB (default: 500)",
          &Settings::cache_mb,
          [](Settings const& s) {
              // Zero is allowed here, unlike for the timeouts, and the upper end is 1 TiB.
              return std::isfinite(s.cache_mb) && s.cache_mb >= 0 && s.cache_mb <= 1'048'576
                  ? std::string {}
                  : std::string("not a size from 0 to 1048576 MiB");
          } },
        { "connect_timeout", "--connect-timeout", "SECONDS", "Longest wait for a connection",
          &Settings::connect_timeout, [](Settings const& s) { return positive_seconds(s.connect_timeout); } },
        { "transfer_timeout", "--transfer-timeout", "SECONDS", "Longest time a request may take",
          &Settings::transfer_timeout, [](Settings const& s) { return positive_seconds(s.transfer_timeout); } },
        { "permission", "--permission", "ANSWER", "What a permission request answers: Granted, Denied or ShouldAsk",
          &Settings::permission,
          [](Settings const& s) {
              bool known = s.permission == "Granted" || s.permission == "Denied" || s.permission == "ShouldAsk";
              return known ? std::string {} : std::string("not one of Granted, Denied, ShouldAsk");
          } },
        { "editor", "--editor", nullptr, "Show the keyword editor", &Settings::editor },
        { "maintainer_token_file", "--maintainer-token-file", "FILE", "File holding the maintainer token",
          &Settings::maintainer_token_file },
        { "sound", "--sound,!--no-sound", nullptr, "Sound on (--no-sound: off)", &Settings::sound },
        { "log_file", "--log-file", "FILE", "Also write the log to this file", &Settings::log_file },
        { "log_level", "--log-level", "LEVEL",
          "Least level of the log lines shown on standard error: debug, info (the default), warning or error",
          &Settings::log_level,
          [](Settings const& s) {
              return log_level_named(s.log_level) ? std::string {}
                                                  : std::string("not one of debug, info, warning, error");
          } },
        { nullptr, "--headless", nullptr, "Run without a window", &Settings::headless },
        { nullptr, "--quit-after", "SECONDS", "Quit after this many seconds of real time", &Settings::quit_after,
          [](Settings const& s) {
              // positive_seconds() does not fit here: negative values have to pass, as the default
              // of -1 means never. That leaves the finite test and the upper bound.
              if (!std::isfinite(s.quit_after))
                  return std::string("not a number of seconds");
              return s.quit_after <= longest_duration_seconds ? std::string {}
                                                              : std::string("more than a day (86400 seconds)");
          } },
        { nullptr, "--script", "FILE", "Play a script of commands while the app runs", &Settings::script },
        { nullptr, "--dump-tree", nullptr, "Print the scene tree of the first main scene and quit",
          &Settings::dump_tree },
        { nullptr, "--screenshot", "FILE", "Write a PNG of the last drawn frame when the app quits",
          &Settings::screenshot },
        { nullptr, "--first-scene", "NAME", "Scene to start in", &Settings::first_scene,
          [](Settings const& s) { return s.first_scene.empty() ? std::string("empty") : std::string {}; } },
        { nullptr, "--redraw", "WHEN",
          "Draw a frame when something visible changed (changes, the default) or every frame (always)",
          &Settings::redraw,
          [](Settings const& s) {
              return s.redraw == "changes" || s.redraw == "always" ? std::string {}
                                                                   : std::string("not one of changes, always");
          } },
        { nullptr, "--frame-stats", "FILE",
          "Write the timings of every frame to this file, and a summary when the app quits", &Settings::frame_stats },
    };
    return table;
}

// The first of a flag's names: "--sound,!--no-sound" gives "--sound".
std::string first_flag(char const* flag)
{
    // Without a comma find() gives npos, and substr() then takes the whole text.
    std::string_view names = flag;
    return std::string(names.substr(0, names.find(',')));
}

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string one_line(std::string text)
{
    // Newlines become spaces first, so the loop below also removes trailing ones: "bad\nvalue\n"
    // ends as "bad value".
    std::replace(text.begin(), text.end(), '\n', ' ');
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

}

// Stops at the first problem. Keys handled before it have already been written to `settings`, and
// so has a value that fails its check, so after an error the caller should not use `settings`.
std::optional<SettingsError> read_settings_file(Settings& settings, std::filesystem::path const& file)
{
    std::error_code ec;
    // With an error code exists() does not throw. If the path cannot be examined it returns false,
    // and the file counts as missing.
    if (file.empty() || !std::filesystem::exists(file, ec))
        return std::nullopt;
    std::string const where = file.string();
    auto text = store::read_file(file, max_settings_file_bytes);
    if (!text)
        return SettingsError { where + ": cannot be read (" + std::string(store::to_string(text.error())) + ")" };
    toml::table table;
    try {
        table = toml::parse(*text, where);
    } catch (toml::parse_error const& e) {
        // Gives the message the form file:line:column: text, for example "lumora.toml:3:7: ...".
        auto const& at = e.source().begin;
        return SettingsError { where + ":" + std::to_string(at.line) + ":" + std::to_string(at.column) + ": "
                               + one_line(std::string(e.description())) };
    }
    // Plain references, not structured bindings: clang before 16 cannot capture those in a lambda.
    for (auto const& pair : table) {
        auto const& key = pair.first;
        auto const& node = pair.second;
        auto const& list = entries();
        // The null test must come before the comparison. Entries without a key are passed over, so
        // a run option such as `headless` written in the file is reported as an unknown key.
        auto entry
            = std::find_if(list.begin(), list.end(), [&](Entry const& e) { return e.key && key.str() == e.key; });
        if (entry == list.end())
            return SettingsError { where + ": unknown key " + quoted(key.str()) };
        std::string const name = where + ": " + std::string(key.str());
        // The visit calls the lambda with the entry's own member type, so each field type compiles
        // its own branch. It returns false, leaving the field alone, when the node is of another
        // kind.
        bool const typed = std::visit(
            [&](auto member) {
                using Field = std::remove_reference_t<decltype(settings.*member)>;
                if constexpr (std::is_same_v<Field, std::string>) {
                    // value_exact makes no conversion, so `locale = 5` is a type error and does
                    // not become the text "5".
                    if (auto v = node.value_exact<std::string>()) {
                        settings.*member = *v;
                        return true;
                    }
                } else if constexpr (std::is_same_v<Field, double>) {
                    // Whole numbers are accepted as well, so `connect_timeout = 5` works like
                    // `connect_timeout = 5.0`.
                    if (node.is_integer() || node.is_floating_point()) {
                        settings.*member = node.value<double>().value_or(0);
                        return true;
                    }
                } else {
                    // Takes TOML's true and false; `sound = 1` is refused.
                    if (auto v = node.value_exact<bool>()) {
                        settings.*member = *v;
                        return true;
                    }
                }
                return false;
            },
            entry->member);
        // Arrays and sections end here too: a `[server]` section makes the node a table, and the
        // message says a text was expected.
        if (!typed) {
            char const* wanted = std::holds_alternative<std::string Settings::*>(entry->member) ? "a text"
                : std::holds_alternative<double Settings::*>(entry->member)                     ? "a number"
                                                                                                : "true or false";
            return SettingsError { name + ": expected " + wanted };
        }
        // Looks at the value just stored: `connect_timeout = 0` has the right type, but ends with
        // "connect_timeout: not a number of seconds above 0".
        if (entry->check)
            if (auto problem = entry->check(settings); !problem.empty())
                return SettingsError { name + ": " + problem };
    }
    return std::nullopt;
}

std::string Settings::probe_address() const { return probe.empty() ? net::join_address(server, "probe") : probe; }

std::filesystem::path default_settings_file()
{
    char const* config = std::getenv("XDG_CONFIG_HOME");
    // An unset, empty or relative value falls through to HOME, because the first character has to
    // be a slash.
    if (config && config[0] == '/')
        return std::filesystem::path(config) / "lumora" / "lumora.toml";
    char const* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::filesystem::path(home) / ".config" / "lumora" / "lumora.toml";
    // read_settings_file() takes the empty path as no file, and settings_footer() says so in the
    // help.
    return {};
}

std::string settings_footer(std::filesystem::path const& toml_file)
{
    return "Settings are read from " + (toml_file.empty() ? std::string("no file") : toml_file.string())
        + " first: keys named like the flags without \"--\" and with \"_\" for \"-\" (connect_timeout = 5);"
          " the run options from --headless on are flags only. Flags override the file.";
}

// Binds every table entry to its field in `settings`. CLI11 writes to those fields during the
// parse and the options belong to `app`, so both must outlive this object's use. Fields whose flag
// is not given keep what they held.
SettingsOptions::SettingsOptions(CLI::App& app, Settings& settings) : m_settings(settings)
{
    for (auto const& entry : entries()) {
        CLI::Option* option = std::visit(
            [&](auto member) -> CLI::Option* {
                using Field = std::remove_reference_t<decltype(settings.*member)>;
                // A bool becomes a flag without a value; the other types become options that need
                // one and show type_name in the help.
                if constexpr (std::is_same_v<Field, bool>)
                    return app.add_flag(entry.flag, settings.*member, entry.help);
                else
                    return app.add_option(entry.flag, settings.*member, entry.help)->type_name(entry.type_name);
            },
            entry.member);
        // The entry is kept as a void pointer because Entry is local to this source file and the
        // header cannot name it; check() casts it back.
        m_options.emplace_back(&entry, option);
    }
}

std::optional<SettingsError> SettingsOptions::check() const
{
    for (auto const& [place, option] : m_options) {
        auto const* entry = static_cast<Entry const*>(place);
        // Options not given on the command line are skipped: their values are defaults or come
        // from the file, where read_settings_file() has already checked them.
        if (option->count() == 0 || !entry->check)
            continue;
        // Problems are found in table order, not in the order typed, and the first one ends the
        // search. The message starts with the flag, for example "--cache-mb: not a size from 0 to
        // 1048576 MiB".
        if (auto problem = entry->check(m_settings); !problem.empty())
            return SettingsError { first_flag(entry->flag) + ": " + problem };
    }
    return std::nullopt;
}

Result<Settings, SettingsError> parse_settings(int argc, char** argv, std::filesystem::path const& toml_file)
{
    Settings settings;
    // The file has to be read before the parse, so that flags write over its values. An error is
    // held back until after the parse, so --help and --version still work with a broken file.
    auto file_error = read_settings_file(settings, toml_file);

    CLI::App app { "Lumora wallpaper browser", "lumora" };
    app.footer(settings_footer(toml_file));
    app.set_version_flag("--version", std::string("lumora ") + LUMORA_VERSION);
    SettingsOptions options(app, settings);

    try {
        // CLI11 reports help and version requests by throwing too. Both types derive from
        // ParseError, so their handlers must stand before the general one.
        app.parse(argc, argv);
    } catch (CLI::CallForHelp const&) {
        // The true marks the text as an answer and not a failure, which makes exit_status() 0;
        // --version below does the same.
        return SettingsError { app.help(), true };
    } catch (CLI::CallForVersion const&) {
        return SettingsError { app.version(), true };
    } catch (CLI::ParseError const& e) {
        // CLI11's text may run over several lines, while a SettingsError message is a single line.
        return SettingsError { one_line(e.what()) };
    }
    // Reported even when a flag replaces the bad value: reading stopped at the error, so later
    // keys of the file were never applied.
    if (file_error)
        return *file_error;
    // Has to follow the parse, which fills in both the option counts and the values that check()
    // looks at.
    if (auto problem = options.check())
        return *problem;
    return settings;
}

}
