// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/services/share/AndroidValue.h"
#include "platform/services/share/HostActivity.h"
#include "platform/services/share/Intent.h"
#include "platform/services/links/Uri.h"

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace lumora::services {

// An object on the far side of the intent bridge, called by method name as the app would call an
// Android object: an "android.content.Intent" (setAction, putExtra of a stream, subject or text,
// setType), an "android.net.Uri", or the host activity (startActivity). A call the bridge does not
// know, or with arguments it does not expect, is refused with a log line and gives nothing.
class AndroidObject {
public:
    using Held = std::variant<Intent, Uri, HostActivity*>;

    explicit AndroidObject(Held held) : m_held(std::move(held)) { }

    std::string class_name() const;
    AndroidValue call(std::string_view method, std::vector<AndroidValue> const& args);

    Intent const* intent() const { return std::get_if<Intent>(&m_held); }
    Uri const* uri() const { return std::get_if<Uri>(&m_held); }

private:
    AndroidValue call_intent(Intent&, std::string_view method, std::vector<AndroidValue> const& args);
    AndroidValue refuse(std::string_view method);

    Held m_held;
};

}
