// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/services/share/AndroidObject.h"
#include "platform/services/share/HostActivity.h"

#include <memory>
#include <string_view>
#include <vector>

namespace lumora::services {

// The small bridge that stands in for calls into Android classes: it makes objects of a class
// given by name ("android.content.Intent"), reads the static fields and calls the static methods
// that a send intent needs (Intent.ACTION_SEND, EXTRA_STREAM, EXTRA_SUBJECT, EXTRA_TEXT,
// Intent.createChooser, Uri.parse), and reaches the host activity. Everything else is refused with
// a log line and gives nothing.
class AndroidBridge {
public:
    static constexpr std::string_view intent_class = "android.content.Intent";
    static constexpr std::string_view uri_class = "android.net.Uri";

    explicit AndroidBridge(HostActivity& activity) : m_activity(activity) { }

    std::shared_ptr<AndroidObject> create(std::string_view class_name);
    AndroidValue get_static(std::string_view class_name, std::string_view field);
    AndroidValue call_static(std::string_view class_name, std::string_view method,
                             std::vector<AndroidValue> const& args);
    std::shared_ptr<AndroidObject> current_activity();

private:
    HostActivity& m_activity;
};

}
