// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "actions/NativeAndroidScreenshotSharing.h"

#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/services/share/AndroidBridge.h"
#include "platform/services/InputFocus.h"
#include "platform/services/share/ScreenCapture.h"
#include "platform/store/Folders.h"
#include "platform/store/PrefsStore.h"

namespace lumora {

using services::AndroidValue;

// Captures the screen into the data folder and hands the file to another app through a send
// intent, built call by call over the Android bridge. A click sets the name and the texts, then
// starts a routine that runs across several frames. isProcessing stays true for that whole run, so
// a second click starts no second routine. The routine ends only once isFocus is true, which the
// focus subscription made at load keeps up to date.
void NativeAndroidScreenshotSharing::on_load()
{
    if (auto* focus = engine().find_service<services::InputFocus>()) {
        isFocus = focus->has_focus();
        focus->subscribe(life_token(), [this](bool focused) { OnApplicationFocus(focused); });
    }
}

void NativeAndroidScreenshotSharing::OnShareButtonClick()
{
    // With "ResimID" at 7 the name is "deneme7.jpg"; when the key is not stored, the default 0
    // gives "deneme0.jpg".
    screenshotName = "deneme" + std::to_string(engine().service<store::PrefsStore>().get_int("ResimID", 0)) + ".jpg";
    shareSubject = "Bu soru Hakında";
    shareMessage = "I could not solve this question. Can you help?";
    ShareScreenshot();
}

void NativeAndroidScreenshotSharing::ShareScreenshot()
{
    if (!isProcessing)
        start_routine("ShareScreenshotInAnroid", ShareScreenshotInAnroid());
}

engine::Routine NativeAndroidScreenshotSharing::ShareScreenshotInAnroid()
{
    isProcessing = true;
    co_await engine::end_of_frame();

    std::string path = (engine().service<store::Folders>().data / screenshotName).string();
    // A PNG, as the intent says, whatever the name's ending.
    if (auto captured = services::ScreenCapture::capture(engine(), path, 1); !captured)
        log_line("Screen capture " + screenshotName + ": " + describe(captured.error()));
    co_await engine::wait_seconds(0.5);

    auto& bridge = engine().service<services::AndroidBridge>();
    constexpr std::string_view intent_class = "android.content.Intent";
    // Without an intent the share is skipped, but the routine still reaches the focus wait and
    // clears isProcessing.
    if (auto intent = bridge.create(intent_class)) {
        intent->call("setAction", { bridge.get_static(intent_class, "ACTION_SEND") });
        AndroidValue uri = bridge.call_static("android.net.Uri", "parse", { "file://" + path });
        intent->call("putExtra", { bridge.get_static(intent_class, "EXTRA_STREAM"), uri });
        intent->call("setType", { std::string("image/png") });
        intent->call("putExtra", { bridge.get_static(intent_class, "EXTRA_SUBJECT"), shareSubject });
        intent->call("putExtra", { bridge.get_static(intent_class, "EXTRA_TEXT"), shareMessage });
        AndroidValue chooser
            = bridge.call_static(intent_class, "createChooser", { intent, std::string("Share your high score") });
        bridge.current_activity()->call("startActivity", { chooser });
    }

    // The condition reads the member each time it is tested, because OnApplicationFocus changes it
    // while the routine is suspended.
    co_await engine::wait_until([this] { return isFocus; });
    isProcessing = false;
}

}
