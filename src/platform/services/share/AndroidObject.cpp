// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/services/share/AndroidObject.h"

#include "platform/core/Log.h"

namespace lumora::services {

namespace {

// Carries out method calls by name on the one thing an object holds: an intent, an address or a
// pointer to the activity. Calls on an intent change it in place, so it is filled through
// setAction, setType and putExtra before it is passed to the activity's startActivity. Both a call
// that worked and a refused one return an empty value, so the result does not tell them apart.
std::string const* text_of(AndroidValue const& value) { return std::get_if<std::string>(&value); }

AndroidObject* object_of(AndroidValue const& value)
{
    auto const* object = std::get_if<std::shared_ptr<AndroidObject>>(&value);
    return object ? object->get() : nullptr;
}

}

std::string AndroidObject::class_name() const
{
    if (std::holds_alternative<Intent>(m_held))
        return "android.content.Intent";
    if (std::holds_alternative<Uri>(m_held))
        return "android.net.Uri";
    // Stands for the one type of Held not tested above; a further type would need its own test
    // before this line.
    return "android.app.Activity";
}

AndroidValue AndroidObject::refuse(std::string_view method)
{
    log_warning("intent bridge: refused: " + class_name() + "." + std::string(method));
    return {};
}

AndroidValue AndroidObject::call(std::string_view method, std::vector<AndroidValue> const& args)
{
    if (auto* intent = std::get_if<Intent>(&m_held))
        return call_intent(*intent, method, args);
    if (auto* activity = std::get_if<HostActivity*>(&m_held)) {
        // Null unless there is exactly one argument and it is an object, so a text or a missing
        // argument ends in the refusal below.
        AndroidObject* target = args.size() == 1 ? object_of(args[0]) : nullptr;
        if (method == "startActivity" && target && target->intent()) {
            (*activity)->startActivity(*target->intent());
            // The activity's own yes or no is dropped here; the caller gets an empty value either
            // way.
            return {};
        }
    }
    // An address has no methods here, so each call on one is refused.
    return refuse(method);
}

AndroidValue AndroidObject::call_intent(Intent& intent, std::string_view method, std::vector<AndroidValue> const& args)
{
    std::string const* first = args.size() >= 1 ? text_of(args[0]) : nullptr;
    if (method == "setAction" && args.size() == 1 && first && *first == Intent::ACTION_SEND) {
        intent.action = *first;
        return {};
    }
    if (method == "setType" && args.size() == 1 && first) {
        intent.type = *first;
        return {};
    }
    if (method == "putExtra" && args.size() == 2 && first) {
        AndroidObject* value = object_of(args[1]);
        // The key decides which type is accepted: a text under EXTRA_STREAM is refused, and so is
        // an address under EXTRA_TEXT. The address is copied into the intent.
        if (*first == Intent::EXTRA_STREAM && value && value->uri()) {
            intent.extras[*first] = *value->uri();
            return {};
        }
        std::string const* text = text_of(args[1]);
        if ((*first == Intent::EXTRA_SUBJECT || *first == Intent::EXTRA_TEXT) && text) {
            intent.extras[*first] = *text;
            return {};
        }
    }
    return refuse(method);
}

}
