// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "usecases/RotationRequest.h"

#include "usecases/Settings.h"

#include <CLI/CLI.hpp>

namespace lumora {

namespace {

// Reads the options of the rotate command into a RotationRequest, and writes a request back as
// arguments for the same command. The RotationOptions constructor binds its fields to a CLI11 app,
// which fills them when it parses; request() then turns the raw words into typed values and stops
// at the first one it does not know. The target words go both ways through one table, so what
// command_line() writes is what request() accepts.
struct TargetWord {
    RotationTarget target;
    char const* word;
};

// A target left out of this table would be written as "home" by word_of() and could not be chosen
// by target_of().
constexpr TargetWord target_words[] {
    { RotationTarget::Home, "home" },
    { RotationTarget::Lock, "lock" },
    { RotationTarget::Both, "both" },
    { RotationTarget::EachMonitor, "each-monitor" },
};

char const* word_of(RotationTarget target)
{
    for (auto const& t : target_words) {
        if (t.target == target)
            return t.word;
    }
    return "home";
}

std::optional<RotationTarget> target_of(std::string_view word)
{
    for (auto const& t : target_words) {
        // This compares characters, not pointers, and case counts: "Home" is not found.
        if (word == t.word)
            return t.target;
    }
    return std::nullopt;
}

}

std::optional<protocol::Layout> set_named(std::string_view word)
{
    if (word == "Phone" || word == "phone")
        return protocol::Layout::Phone;
    if (word == "Tablet" || word == "tablet")
        return protocol::Layout::Tablet;
    return std::nullopt;
}

std::vector<std::string> RotationRequest::command_line() const
{
    std::vector<std::string> line { "rotate", "--from", source.word(), "--target", word_of(target) };
    // Left out when no set was chosen, so the run that reads this line goes by its settings
    // through layout() instead of a set fixed now.
    if (set)
        line.insert(line.end(), { "--set", std::string(protocol::set_word(*set)) });
    if (shuffle)
        line.emplace_back("--shuffle");
    line.insert(line.end(), app_flags.begin(), app_flags.end());
    return line;
}

services::WallpaperTarget RotationRequest::wallpaper_target() const
{
    switch (target) {
    case RotationTarget::Lock: return services::WallpaperTarget::Lock;
    case RotationTarget::Both: return services::WallpaperTarget::Unspecified;
    // Each-monitor has no wallpaper target of its own and shares the home screen's.
    case RotationTarget::Home:
    case RotationTarget::EachMonitor: break;
    }
    return services::WallpaperTarget::System;
}

protocol::Layout RotationRequest::layout(Settings const& settings) const
{
    // An explicit set wins, then the layout of the first scene in the settings, then Phone when
    // that scene has none.
    return set.value_or(protocol::main_scene_layout(settings.first_scene).value_or(protocol::Layout::Phone));
}

std::string RotationRequest::place_key(protocol::Layout layout) const
{
    // The keyword goes through keyword_term(), so "dark knight" and "Dark Knight" share one place
    // in the rotation. The layout is added below because the two sets keep separate places.
    std::string key
        = source.kind == PictureSourceKind::Keyword ? "keyword:" + keyword_term(source.keyword) : source.word();
    return key + " " + std::string(protocol::set_word(layout));
}

std::vector<std::string> RotationRequest::app_flags_of(Settings const& settings)
{
    std::vector<std::string> flags { "--server", settings.server };
    // An empty directory is left out rather than passed on as an empty argument, while the server
    // is passed in every case.
    if (!settings.data_dir.empty())
        flags.insert(flags.end(), { "--data-dir", settings.data_dir });
    if (!settings.cache_dir.empty())
        flags.insert(flags.end(), { "--cache-dir", settings.cache_dir });
    return flags;
}

std::string describe(RotationOptionError const& error)
{
    // The last branch answers for "--set" without testing for it, so a new option needs a branch
    // of its own before it.
    std::string const what = error.option == "--from" ? "not favourites, popular or keyword:WORD"
        : error.option == "--target"                  ? "not home, lock, both or each-monitor"
                                                      : "not Phone or Tablet";
    return error.option + " " + error.value + ": " + what;
}

RotationOptions::RotationOptions(CLI::App& rotate)
{
    // CLI11 writes to these fields when it parses, so this object has to stay alive and in place
    // until then.
    rotate.add_option("--from", m_from, "Where the pictures come from: favourites, popular or keyword:WORD")
        ->type_name("SOURCE");
    rotate.add_option("--target", m_target, "Which screen: home, lock, both or each-monitor")->type_name("TARGET");
    rotate.add_option("--set", m_set, "The picture set: Phone or Tablet (default: the app's first scene's)")
        ->type_name("SET");
    rotate.add_flag("--shuffle", m_shuffle, "Take the pictures in a shuffled order instead of one after another");
}

Result<RotationRequest, RotationOptionError> RotationOptions::request(std::vector<std::string> app_flags) const
{
    RotationRequest request;
    auto source = PictureSource::parse(m_from);
    if (!source)
        return RotationOptionError { "--from", m_from };
    request.source = std::move(*source);
    auto target = target_of(m_target);
    if (!target)
        return RotationOptionError { "--target", m_target };
    request.target = *target;
    // An empty word counts as not given and leaves the request's set unset, which is what lets
    // layout() fall back to the settings.
    if (!m_set.empty()) {
        request.set = set_named(m_set);
        if (!request.set)
            return RotationOptionError { "--set", m_set };
    }
    request.shuffle = m_shuffle;
    request.app_flags = std::move(app_flags);
    return request;
}

}
