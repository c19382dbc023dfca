// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/services/links/Uri.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace lumora::services {

// The part of an Android intent that a send to the share sheet uses: an action, a MIME type, and
// extras that are texts, addresses or (in a chooser) the intent to choose for.
class Intent {
public:
    static constexpr char const* ACTION_SEND = "android.intent.action.SEND";
    static constexpr char const* ACTION_CHOOSER = "android.intent.action.CHOOSER";
    static constexpr char const* EXTRA_STREAM = "android.intent.extra.STREAM";
    static constexpr char const* EXTRA_SUBJECT = "android.intent.extra.SUBJECT";
    static constexpr char const* EXTRA_TEXT = "android.intent.extra.TEXT";
    static constexpr char const* EXTRA_TITLE = "android.intent.extra.TITLE";
    static constexpr char const* EXTRA_INTENT = "android.intent.extra.INTENT";

    using Extra = std::variant<std::string, Uri, std::shared_ptr<Intent const>>;

    std::string action;
    std::string type;
    std::map<std::string, Extra> extras;

    std::string const* text_extra(std::string const& key) const;
    Uri const* uri_extra(std::string const& key) const;
    Intent const* intent_extra(std::string const& key) const;

    static Intent createChooser(Intent const& target, std::string title);
};

}
