// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// A rotation's command line is written and read in one place: what the app's panel puts in the
// timer's service is what the command reads back, the app's flags included.
#include "usecases/RotationRequest.h"
#include "usecases/Settings.h"

#include <CLI/CLI.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace lumora {
namespace {

// The command line read as `lumora rotate` reads it: the rotation's options, the rest left over.
Result<RotationRequest, RotationOptionError> read_back(std::vector<std::string> line)
{
    EXPECT_EQ(line.front(), "rotate");
    // The first word names the subcommand and is no argument of it, so it must go before parsing.
    line.erase(line.begin());
    CLI::App rotate { "", "rotate" };
    // The app's own flags, such as --server, are not options of a rotation. Without this, parse
    // would throw on them; with it they stay in remaining(), from which request() takes them back.
    rotate.allow_extras();
    // The options are set up on the parser before it parses, and asked for the request only
    // afterwards.
    RotationOptions options(rotate);
    // CLI11's parse on a vector takes the arguments last first.
    std::reverse(line.begin(), line.end());
    rotate.parse(line);
    return options.request(rotate.remaining());
}

TEST(RotationRequest, TheCommandLineReadsBackAsTheSameRequest)
{
    Settings settings;
    // The space checks that a value stays one argument: the line is a list of words, not a joined
    // string.
    settings.server = "http://127.0.0.1:9/a b";
    settings.data_dir = "/tmp/data";
    // The first request keeps its defaults, so a plain rotation is checked as well.
    std::vector<RotationRequest> requests(4);
    requests[1].source = { PictureSourceKind::Popular, {} };
    requests[1].target = RotationTarget::Both;
    requests[1].set = protocol::Layout::Tablet;
    requests[2].source = { PictureSourceKind::Keyword, "New York" };
    requests[2].target = RotationTarget::EachMonitor;
    requests[2].shuffle = true;
    requests[3].target = RotationTarget::Lock;
    requests[3].set = protocol::Layout::Phone;
    for (auto& request : requests) {
        // The flags are part of the request and of its comparison, so they must be set before the
        // line is made.
        request.app_flags = RotationRequest::app_flags_of(settings);
        auto back = read_back(request.command_line());
        ASSERT_TRUE(back.ok()) << describe(back.error());
        EXPECT_EQ(*back, request) << request.source.word();
    }
    EXPECT_EQ(RotationRequest::app_flags_of(settings),
              (std::vector<std::string> { "--server", "http://127.0.0.1:9/a b", "--data-dir", "/tmp/data" }));
}

TEST(RotationRequest, AValueAnOptionCannotTakeIsNamedWithIt)
{
    struct Case {
        std::vector<std::string> line;
        char const* option;
        char const* says;
    };
    // The message repeats the option and the value as given, then the values it takes. For
    // "keyword:" the value ends in a colon itself, hence the two colons in a row.
    Case const cases[] {
        { { "rotate", "--from", "keyword:" }, "--from", "--from keyword:: not favourites, popular or keyword:WORD" },
        { { "rotate", "--target", "moon" }, "--target", "--target moon: not home, lock, both or each-monitor" },
        { { "rotate", "--set", "Watch" }, "--set", "--set Watch: not Phone or Tablet" },
    };
    for (auto const& c : cases) {
        auto back = read_back(c.line);
        ASSERT_FALSE(back.ok()) << c.says;
        EXPECT_EQ(back.error().option, c.option);
        EXPECT_EQ(describe(back.error()), c.says);
    }
}

TEST(RotationRequest, KeepsItsPlaceBySourceAndSetAndStartsInTheAppsFirstLayout)
{
    RotationRequest request;
    request.source = { PictureSourceKind::Keyword, "new york" };
    // The key uses the keyword as the search reads it, so "new york" and "New York" share one
    // place in the rotation, while another layout gets a place of its own.
    EXPECT_EQ(request.place_key(protocol::Layout::Tablet), "keyword:New York Tablet");
    Settings settings;
    settings.first_scene = "Yatay";
    EXPECT_EQ(request.layout(settings), protocol::Layout::Tablet);
    settings.first_scene = "Start";
    EXPECT_EQ(request.layout(settings), protocol::Layout::Phone);
    // A set named in the request wins over the settings: first_scene is still "Start", which alone
    // gave Phone.
    request.set = protocol::Layout::Tablet;
    EXPECT_EQ(request.layout(settings), protocol::Layout::Tablet);
}

}
}
