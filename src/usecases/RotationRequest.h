// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Result.h"
#include "platform/services/wallpaper/WallpaperTarget.h"
#include "protocol/Layout.h"
#include "usecases/PictureSources.h"

#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace lumora {

struct Settings;

enum class RotationTarget { Home, Lock, Both, EachMonitor };

// The picture set a command line names: "Phone" or "Tablet" (or in small letters).
std::optional<protocol::Layout> set_named(std::string_view word);

// One run of `lumora rotate`: which pictures, onto which screen, from which set, and the app's own
// flags it runs with. The app's rotation panel builds one for the timer's service; the command
// reads one from its command line. command_line() writes it and RotationOptions reads it back, in
// this one file, so the two cannot drift apart.
struct RotationRequest {
    PictureSource source;
    RotationTarget target = RotationTarget::Home;
    std::optional<protocol::Layout> set; // none: the layout of the scene the app starts in
    bool shuffle = false;
    std::vector<std::string> app_flags; // --server URL, --data-dir DIR, ... as the app reads them

    // "rotate", its options, then the app's flags: what a timer's service runs after the program.
    std::vector<std::string> command_line() const;

    services::WallpaperTarget wallpaper_target() const;
    protocol::Layout layout(Settings const& settings) const;
    // The name a rotation keeps its place under: the source and the set ("popular Phone").
    std::string place_key(protocol::Layout layout) const;

    // The app's flags that make a rotation use the app's server and folders.
    static std::vector<std::string> app_flags_of(Settings const& settings);

    bool operator==(RotationRequest const&) const = default;
};

// An option of a rotation with a value it cannot take: worded by describe().
struct RotationOptionError {
    std::string option; // "--from"
    std::string value;
};
// "--from sky: not favourites, popular or keyword:WORD"
std::string describe(RotationOptionError const& error);

// The rotation's options on a command-line parser (CLI11), as words until the parse is done;
// request() reads them into a RotationRequest.
class RotationOptions {
public:
    explicit RotationOptions(CLI::App& rotate);

    Result<RotationRequest, RotationOptionError> request(std::vector<std::string> app_flags) const;

private:
    std::string m_from = "favourites";
    std::string m_target = "home";
    std::string m_set;
    bool m_shuffle = false;
};

}
