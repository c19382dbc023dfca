// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "commands/CommandLine.h"

#include "commands/FavouritesCommand.h"
#include "commands/RotateCommand.h"
#include "usecases/RotationInterval.h"
#include "usecases/RotationRequest.h"
#include "usecases/Settings.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

namespace lumora::commands {

namespace {

// Turns the program's arguments into one action and its exit status: the app itself, a wallpaper
// rotation, or an export or import of favourites. One Settings object runs through it all: the
// settings file fills it first, then the flags before a subcommand, then those left over after a
// subcommand's own options, which a second parser reads. Parse errors are caught here and become a
// message and a status, so an action starts only once its arguments have been accepted.
constexpr int exit_bad_arguments = 2;
constexpr char const* app_flags_after
    = "After its own options, the app's flags (lumora --help), for example --server URL or --data-dir DIR.";

// Newlines turn into spaces before the trim, so a trailing one goes too: "a\nb\n" gives "a b".
std::string one_line(std::string text)
{
    std::replace(text.begin(), text.end(), '\n', ' ');
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// CLI11 puts the subcommand's own name after the prefix given to help(): "favourites export" has a
// space and so gets "lumora favourites" as its prefix, while "rotate" gets "lumora".
int bad_arguments(std::string const& command, std::string const& why, CLI::App const& app)
{
    std::cerr << "lumora " << command << ": " << why << "\n"
              << app.help(command.find(' ') == std::string::npos ? "lumora" : "lumora favourites");
    return exit_bad_arguments;
}

int print_error(SettingsError const& error)
{
    (error.help ? std::cout : std::cerr) << error.message << (error.message.ends_with('\n') ? "" : "\n");
    return error.exit_status();
}

// The app's flags a subcommand was given after its own options, read over `settings`.
std::optional<SettingsError> read_app_flags(CLI::App const& command, Settings& settings)
{
    // The subcommand allows extras, so arguments it does not know wait here instead of failing the
    // first parse; one that the app's parser does not know either fails below.
    std::vector<std::string> flags = command.remaining();
    CLI::App app { "", "lumora" };
    SettingsOptions options(app, settings);
    std::reverse(flags.begin(), flags.end()); // CLI11 takes a vector last argument first
    try {
        app.parse(flags);
    } catch (CLI::ParseError const& e) {
        return SettingsError { one_line(e.what()) };
    }
    return options.check();
}

}

int run_command_line(int argc, char** argv, std::function<int(Settings const&)> const& run_app)
{
    std::filesystem::path const file = default_settings_file();
    Settings settings;
    // An error in the file is held until the arguments are parsed, so --help and --version still
    // work with a broken settings file.
    auto file_error = read_settings_file(settings, file);

    CLI::App app { "Lumora wallpaper browser", "lumora" };
    app.footer(settings_footer(file));
    app.set_version_flag("--version", std::string("lumora ") + LUMORA_VERSION);
    // Zero is allowed because a plain "lumora" starts the app.
    app.require_subcommand(0, 1);
    SettingsOptions app_options(app, settings);

    CLI::App* rotate = app.add_subcommand(
        "rotate", "Set the next picture of a source as the wallpaper, or have a systemd user timer do it");
    rotate->allow_extras()->footer(app_flags_after);
    RotationOptions rotation(*rotate);
    std::string every;
    bool stop = false;
    rotate->add_option("--every", every, "Install a timer that rotates so often: 1h, 3h, daily, <N>h or <N>min")
        ->type_name("INTERVAL");
    rotate->add_flag("--stop", stop, "Remove the timer");

    CLI::App* favourites = app.add_subcommand("favourites", "Export or import the favourites of a set");
    // A CLI11 subcommand inherits its parent's footer when it is created; the empty one keeps the
    // settings text out of this help.
    favourites->require_subcommand(1)->footer("");
    std::string export_file;
    std::string export_set = "Phone";
    CLI::App* exporting = favourites->add_subcommand("export", "Write the favourites of a set to a file");
    exporting->allow_extras()->footer(app_flags_after);
    exporting->add_option("FILE", export_file, "The file to write")->required();
    exporting->add_option("--set", export_set, "The picture set: Phone or Tablet")->type_name("SET");
    bool force = false;
    exporting->add_flag("--force", force, "Replace a file that is there already");
    std::string import_file;
    CLI::App* importing = favourites->add_subcommand(
        "import", "Merge a favourites file into the favourites of its set, keeping only pictures the catalog holds");
    importing->allow_extras()->footer(app_flags_after);
    importing->add_option("FILE", import_file, "The file to read")->required();

    try {
        app.parse(argc, argv);
    } catch (CLI::CallForHelp const&) {
        std::cout << app.help(); // the help of the subcommand given, if any
        return 0;
    } catch (CLI::CallForVersion const&) {
        std::cout << app.version() << "\n";
        return 0;
    } catch (CLI::ParseError const& e) {
        // With neither export nor import given, the parse fails on the required subcommand; this
        // answer names the two choices and shows the usage.
        if (favourites->parsed() && !exporting->parsed() && !importing->parsed())
            return bad_arguments("favourites", "say export or import", *favourites);
        return print_error(SettingsError { one_line(e.what()) });
    }
    if (file_error)
        return print_error(*file_error);
    // Covers the flags given before a subcommand; read_app_flags checks those after it.
    if (auto problem = app_options.check())
        return print_error(*problem);

    if (rotate->parsed()) {
        if (auto problem = read_app_flags(*rotate, settings))
            return print_error(*problem);
        // Takes the same leftover arguments that read_app_flags has just accepted as app flags.
        auto request = rotation.request(rotate->remaining());
        if (!request)
            return bad_arguments("rotate", describe(request.error()), *rotate);
        RotateArguments arguments { std::move(*request), std::nullopt, stop };
        if (!every.empty()) {
            arguments.every = RotationInterval::parse(every);
            if (!arguments.every)
                return bad_arguments("rotate", "--every " + every + ": not 1h, 3h, daily, <N>h or <N>min", *rotate);
        }
        // Tested after the interval is parsed, so a malformed --every is reported first even when
        // --stop is there too.
        if (arguments.stop && arguments.every)
            return bad_arguments("rotate", "--every and --stop go one at a time", *rotate);
        return run_rotate_command(arguments, settings);
    }
    if (exporting->parsed()) {
        if (auto problem = read_app_flags(*exporting, settings))
            return print_error(*problem);
        // The name is resolved before the export starts, so an unknown set ends the command
        // without the file being touched.
        auto const set = set_named(export_set);
        if (!set)
            return bad_arguments("favourites export", "--set " + export_set + ": not Phone or Tablet", *exporting);
        return export_favourites(export_file, *set, force, settings);
    }
    if (importing->parsed()) {
        if (auto problem = read_app_flags(*importing, settings))
            return print_error(*problem);
        return import_favourites(import_file, settings);
    }
    // Reached only without a subcommand, as each branch above returns.
    return run_app(settings);
}

}
