// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/core/Log.h"
#include "platform/services/share/AndroidBridge.h"
#include "support/services/RecordingShare.h"

#include <gtest/gtest.h>

namespace lumora::services {
namespace {

using services::testing::RecordingShare;

// Fixture for the bridge tests: a value passed to the bridge travels through the activity into the
// recording share sheet, where a test can read the resulting request. The declaration order
// matters, because members are constructed top to bottom and each takes the one above it by name.
// The log is shared by the whole process, so the constructor empties it; otherwise lines left by
// an earlier test would reach the checks.
struct Bridge {
    RecordingShare share;
    HostActivity activity { share };
    AndroidBridge bridge { activity };
    Bridge() { Log::instance().clear(); }

    // Looks the constant up by name through the bridge, so the static field access is tested along
    // with the calls that use its value.
    AndroidValue field(char const* name) { return bridge.get_static(AndroidBridge::intent_class, name); }
};

TEST(IntentBridge, TheSendIntentOfAScreenCaptureReachesTheShareSheet)
{
    Bridge b;
    auto intent = b.bridge.create("android.content.Intent");
    ASSERT_NE(intent, nullptr);
    intent->call("setAction", { b.field("ACTION_SEND") });
    AndroidValue uri
        = b.bridge.call_static("android.net.Uri", "parse", { std::string("file:///data/lumora/deneme0.jpg") });
    intent->call("putExtra", { b.field("EXTRA_STREAM"), uri });
    // The stream ends in .jpg but the type says image/png. The request below must carry image/png,
    // which shows that the type comes from this call and not from the file name.
    intent->call("setType", { std::string("image/png") });
    intent->call("putExtra", { b.field("EXTRA_SUBJECT"), std::string("Bu soru Hakında") });
    intent->call("putExtra", { b.field("EXTRA_TEXT"), std::string("I could not solve this question. Can you help?") });
    // The chooser wraps the intent and adds its own title, which arrives as the request's title
    // and stays separate from the subject and text extras.
    AndroidValue chooser = b.bridge.call_static(AndroidBridge::intent_class, "createChooser",
                                                { intent, std::string("Share your high score") });
    b.bridge.current_activity()->call("startActivity", { chooser });

    ASSERT_EQ(b.share.requests.size(), 1u);
    auto const& request = b.share.requests[0];
    ASSERT_EQ(request.files.size(), 1u);
    EXPECT_EQ(request.files[0].path, "/data/lumora/deneme0.jpg");
    EXPECT_EQ(request.files[0].mime_type, "image/png");
    EXPECT_EQ(request.subject, "Bu soru Hakında");
    EXPECT_EQ(request.text, "I could not solve this question. Can you help?");
    EXPECT_EQ(request.title, "Share your high score");
    // A refused call returns an empty value and leaves a log line instead of stopping the
    // sequence, so this scan catches a refusal that the calls above ignored.
    for (auto const& line : Log::instance().lines())
        EXPECT_EQ(line.find("refused"), std::string::npos) << line;
}

TEST(IntentBridge, ACallItDoesNotKnowIsRefusedWithALogLine)
{
    Bridge b;
    auto intent = b.bridge.create("android.content.Intent");
    // Each call is stored and runs only inside the loop, after the log has been cleared. The
    // lambdas hold the fixture and the intent by reference, so both must outlive the table.
    struct Case {
        char const* what;
        std::function<AndroidValue()> call;
        char const* line;
    } cases[] = {
        { "another class",
          [&] {
              // The created object is dropped and an empty value returned in its place, so for
              // this case only the log line proves the refusal.
              b.bridge.create("android.app.AlarmManager");
              return AndroidValue {};
          },
          "intent bridge: refused: new android.app.AlarmManager" },
        { "another static field", [&] { return b.field("ACTION_VIEW"); },
          "intent bridge: refused: android.content.Intent.ACTION_VIEW" },
        { "another action", [&] { return intent->call("setAction", { std::string("android.intent.action.DELETE") }); },
          "intent bridge: refused: android.content.Intent.setAction" },
        { "an unknown extra",
          [&] {
              return intent->call("putExtra", { std::string("android.intent.extra.EMAIL"), std::string("x") });
          },
          "intent bridge: refused: android.content.Intent.putExtra" },
        { "a stream that is a text",
          [&] {
              // The key is one that the first test uses successfully; what gets this call refused
              // is the value, a string where a parsed Uri is expected.
              return intent->call("putExtra", { b.field("EXTRA_STREAM"), std::string("/etc/passwd") });
          },
          "intent bridge: refused: android.content.Intent.putExtra" },
        { "another method", [&] { return intent->call("addFlags", { std::string("1") }); },
          "intent bridge: refused: android.content.Intent.addFlags" },
        { "another static method",
          [&] { return b.bridge.call_static("android.net.Uri", "fromFile", { std::string("/x") }); },
          "intent bridge: refused: android.net.Uri.fromFile" },
        { "an activity call", [&] { return b.bridge.current_activity()->call("finish", {}); },
          "intent bridge: refused: android.app.Activity.finish" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        Log::instance().clear();
        EXPECT_TRUE(std::holds_alternative<std::monostate>(c.call()));
        // Comparing the whole log, not searching it, also fails a case that logs a second line.
        EXPECT_EQ(Log::instance().lines(), (std::vector<std::string> { c.line }));
    }
    EXPECT_TRUE(b.share.requests.empty());
}

TEST(IntentBridge, OnlyASendIntentWithALocalFileIsStarted)
{
    Bridge b;
    // These intents go straight to the activity without the bridge, so its own checks are what is
    // tested here.
    Intent view;
    view.action = "android.intent.action.VIEW";
    EXPECT_FALSE(b.activity.startActivity(view));

    Intent send;
    send.action = Intent::ACTION_SEND;
    send.extras[Intent::EXTRA_STREAM] = Uri::parse("content://media/external/1");
    // Wrapping does not get an intent past the check: the stream inside the chooser is still
    // examined, and a content address is not a local file.
    EXPECT_FALSE(b.activity.startActivity(Intent::createChooser(send, "t")));
    // The address is read literally: nothing is decoded.
    send.extras[Intent::EXTRA_STREAM] = Uri::parse("file:///tmp/a%20b.png");
    EXPECT_TRUE(b.activity.startActivity(send));
    // One request in total also shows that the two intents turned down above left nothing in the
    // share sheet.
    ASSERT_EQ(b.share.requests.size(), 1u);
    EXPECT_EQ(b.share.requests[0].files[0].path, "/tmp/a%20b.png");
    // Only a chooser supplies a title, and this intent was started without one.
    EXPECT_FALSE(b.share.requests[0].title);
}

}
}
