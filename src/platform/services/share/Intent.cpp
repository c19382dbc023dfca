// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/services/share/Intent.h"

namespace lumora::services {

// Reads extras by key and type: each getter gives null both for a missing key and for an extra of
// another type, so callers need one test only. The pointers lead into the intent's own extras and
// last no longer than the entry they point to.
std::string const* Intent::text_extra(std::string const& key) const
{
    auto it = extras.find(key);
    return it == extras.end() ? nullptr : std::get_if<std::string>(&it->second);
}

Uri const* Intent::uri_extra(std::string const& key) const
{
    auto it = extras.find(key);
    return it == extras.end() ? nullptr : std::get_if<Uri>(&it->second);
}

Intent const* Intent::intent_extra(std::string const& key) const
{
    auto it = extras.find(key);
    if (it == extras.end())
        return nullptr;
    auto const* inner = std::get_if<std::shared_ptr<Intent const>>(&it->second);
    return inner ? inner->get() : nullptr;
}

Intent Intent::createChooser(Intent const& target, std::string title)
{
    Intent chooser;
    chooser.action = ACTION_CHOOSER;
    // A copy, so later changes to the target do not reach the chooser.
    chooser.extras[EXTRA_INTENT] = std::make_shared<Intent const>(target);
    chooser.extras[EXTRA_TITLE] = std::move(title);
    return chooser;
}

}
