// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Component.h"

#include <string>

namespace lumora {

// Shares a capture of the whole screen by building a send intent itself, through the intent
// bridge. Busy from the click until the user comes back to the app (the focus returns), and
// clicks meanwhile are ignored. The scene keeps it on an object that is never hidden, so a share
// under way is never stopped halfway.
class NativeAndroidScreenshotSharing final : public engine::Component {
public:
    std::string_view class_name() const override { return "NativeAndroidScreenshotSharing"; }

    bool isFocus = true;
    std::string shareSubject;
    std::string shareMessage;
    bool isProcessing = false;
    std::string screenshotName;

    void on_load() override;

    void OnShareButtonClick();
    engine::Routine ShareScreenshotInAnroid();
    // The focus hook: the app gained or lost the input focus.
    void OnApplicationFocus(bool focus) { isFocus = focus; }

private:
    void ShareScreenshot();
};

}
