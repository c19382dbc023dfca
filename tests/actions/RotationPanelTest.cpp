// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The More panel's "Change wallpaper every:" row: each choice writes or removes the same timer
// units as `lumora rotate --every`, through a recording systemctl, without holding up the frames,
// and the choice that is on is the one marked.
#include "actions/RotationChoice.h"
#include "app/GameManager.h"
#include "platform/engine/Scene.h"
#include "app_support/AppHarness.h"
#include "platform/services/overlays/NoticeBoard.h"
#include "support/ScopedEnv.h"
#include "support/services/StandInPrograms.h"

#include <gtest/gtest.h>

using namespace lumora;
using namespace lumora::testing;

namespace {

struct RotationPanel {
    AppHarness app;
    services::testing::StandInPrograms programs { app.dir() / "bin" };
    ScopedEnv path { "PATH", programs.path() };
    ScopedEnv config { "XDG_CONFIG_HOME", (app.dir() / "config").string() };

    RotationPanel()
    {
        programs.add_systemctl();
        app.serve_catalog("Menu", "[]");
    }
    RotationChoice& rotation()
    {
        auto* row = app.host().scene().find_any("RotateRow");
        EXPECT_NE(row, nullptr);
        return *row->get<RotationChoice>();
    }
    std::string unit(char const* name) { return app.dir().read(std::string("config/systemd/user/") + name); }
    // Which choice carries the mark, by its button's name.
    std::vector<std::string> marked()
    {
        std::vector<std::string> names;
        for (auto const& mark : rotation().marks) {
            if (mark && mark->shown())
                names.push_back(mark->parent()->name);
        }
        return names;
    }
    // Taps a choice; the frames go on while systemctl runs, then the notice says how it went.
    std::string choose(char const* button)
    {
        auto& notices = app.engine().service<services::NoticeBoard>();
        notices.clear();
        app.host().tap(button);
        EXPECT_TRUE(app.host().run_until([&] { return !rotation().changing; })) << button;
        return notices.shown().empty() ? std::string() : notices.shown().back();
    }
};

}

TEST(RotationPanel, EachChoiceWritesOrRemovesTheTimerAndIsMarked)
{
    RotationPanel p;
    p.app.start("Menu");
    ASSERT_TRUE(p.app.settle());
    p.app.host().tap("OtherAppsButton");
    EXPECT_EQ(p.marked(), (std::vector<std::string> { "RotateOffButton" }));

    // Nothing waits for systemctl: the tap's frame ends with the change still under way.
    p.app.host().tap("Rotate1hButton");
    EXPECT_TRUE(p.rotation().changing);
    ASSERT_TRUE(p.app.host().run_until([&] { return !p.rotation().changing; }));
    EXPECT_NE(p.unit("lumora-rotate.timer").find("\nOnUnitActiveSec=1h\n"), std::string::npos);
    std::string service = p.unit("lumora-rotate.service");
    EXPECT_NE(service.find(" rotate --from favourites --target home --set Phone --server " + p.app.settings().server),
              std::string::npos)
        << service;
    EXPECT_EQ(p.marked(), (std::vector<std::string> { "Rotate1hButton" }));

    EXPECT_EQ(p.choose("RotateDailyButton"), "Wallpaper changes daily");
    EXPECT_NE(p.unit("lumora-rotate.timer").find("\nOnCalendar=daily\n"), std::string::npos);
    EXPECT_EQ(p.marked(), (std::vector<std::string> { "RotateDailyButton" }));
    EXPECT_EQ(p.programs.calls("systemctl").back(), "[--user][restart][lumora-rotate.timer]");

    EXPECT_EQ(p.choose("RotateOffButton"), "Wallpaper rotation is off");
    EXPECT_EQ(p.unit("lumora-rotate.timer"), "");
    EXPECT_EQ(p.unit("lumora-rotate.service"), "");
    EXPECT_EQ(p.marked(), (std::vector<std::string> { "RotateOffButton" }));

    // systemctl refusing leaves it off, and says why.
    p.programs.add("systemctl", 1, "Failed to connect to bus");
    std::string refused = p.choose("Rotate3hButton");
    EXPECT_NE(refused.find("Wallpaper rotation not turned on: `systemctl --user daemon-reload` failed (exit status 1"),
              std::string::npos)
        << refused;
    EXPECT_EQ(p.marked(), (std::vector<std::string> { "RotateOffButton" }));
}

TEST(RotationPanel, TheLandscapeLayoutRotatesItsOwnFavourites)
{
    RotationPanel p;
    p.app.serve_catalog("Yatay", "[]");
    p.app.start("Yatay");
    ASSERT_TRUE(p.app.settle());
    p.app.host().tap("OtherAppsButton");
    EXPECT_EQ(p.choose("Rotate3hButton"), "Wallpaper changes every 3 h");
    EXPECT_NE(p.unit("lumora-rotate.service").find(" --set Tablet "), std::string::npos);
    EXPECT_EQ(p.marked(), (std::vector<std::string> { "Rotate3hButton" }));
}
