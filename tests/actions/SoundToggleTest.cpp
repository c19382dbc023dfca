// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The sound toggle on the virtual clock with a recording audio output: on at the first run, off
// kept across runs, both sources muted together, and the click heard once per toggle.
#include "RecordingAudio.h"

#include "actions/Sesler.h"
#include "app/GameManager.h"
#include "app_support/AppHarness.h"
#include "platform/store/PrefsStore.h"

#include <gtest/gtest.h>

using namespace lumora;
using namespace lumora::testing;

namespace {

// The scene with the audio output in place before its first frame, when the sound state is set.
Sesler& start(AppHarness& app, RecordingAudio& audio, bool relaunch = false)
{
    if (relaunch)
        app.relaunch("Menu");
    else
        app.start("Menu");
    app.engine().provide<engine::AudioOutput>(audio);
    app.host().frame();
    return *app.manager().SesObjem;
}

int stored(AppHarness& app) { return app.platform().prefs().get_int("SesDurum", -1); }

// The state the toggle shows and plays, as one line.
std::string state(Sesler const& s, RecordingAudio const& audio)
{
    auto flag = [](bool b) { return b ? "1" : "0"; };
    return std::string("on=") + flag(s.ONSesButton->shown()) + " off=" + flag(s.OFFSesButton->shown()) + " highlights="
        + flag(s.ONSesButtonSelecet->shown() || s.OFFSesButtonSelecet->shown()) + " muted=" + flag(s.AnaSes->muted())
        + flag(s.SesCalar->muted()) + flag(audio.loop_muted("Ambient")) + " looping=" + flag(audio.looping("Ambient"));
}

}

TEST(SoundToggle, OnAtFirstRunOffKeptAcrossRunsAndAClickPerToggle)
{
    // The outputs outlive the app: its sources stop on them as the scene goes.
    RecordingAudio audio;
    RecordingAudio next_run;
    AppHarness app;
    app.serve_catalog("Menu", "[]");
    Sesler* sound = &start(app, audio);
    EXPECT_EQ(state(*sound, audio), "on=1 off=0 highlights=0 muted=000 looping=1");
    EXPECT_EQ(stored(app), -1);

    app.host().tap("OtherAppsButton");
    audio.clicks.clear();
    app.host().tap("ONSesButton");
    EXPECT_EQ(state(*sound, audio), "on=0 off=1 highlights=0 muted=111 looping=1");
    EXPECT_EQ(stored(app), 1);
    EXPECT_EQ(audio.clicks, std::vector<std::string> { "Click" });

    sound = &start(app, next_run, true);
    EXPECT_EQ(state(*sound, next_run), "on=0 off=1 highlights=0 muted=111 looping=1");
    app.host().tap("OtherAppsButton");
    EXPECT_EQ(next_run.clicks, std::vector<std::string> {}); // muted: the panel's click is silent
    app.host().tap("OFFSesButton");
    EXPECT_EQ(state(*sound, next_run), "on=1 off=0 highlights=0 muted=000 looping=1");
    EXPECT_EQ(stored(app), 0);
    EXPECT_EQ(next_run.clicks, std::vector<std::string> { "Click" });
}

// Without an audio device the app has no audio output: the toggle still works and is kept.
TEST(SoundToggle, WorksSilentlyWithoutAnAudioOutput)
{
    AppHarness app;
    app.serve_catalog("Menu", "[]");
    app.start("Menu");
    app.host().frame();
    app.host().tap("OtherAppsButton");
    app.host().tap("ONSesButton");
    EXPECT_EQ(app.platform().prefs().get_int("SesDurum", -1), 1);
    EXPECT_TRUE(app.manager().SesObjem->AnaSes->muted());
    EXPECT_TRUE(app.host().exists("OFFSesButton"));
}
