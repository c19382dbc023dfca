// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/services/share/AndroidBridge.h"

#include "platform/core/Log.h"

namespace lumora::services {

namespace {

// Answers calls to Android classes by comparing names with a short fixed list. create() and
// call_static() hand back AndroidObject wrappers, which then take the instance calls, and
// current_activity() wraps the activity to which a filled intent is given. A class, member or
// argument list that does not match goes through refused(), which logs it and returns an empty
// value; create() returns null instead.
AndroidValue refused(std::string_view what)
{
    log_warning("intent bridge: refused: " + std::string(what));
    return {};
}

}

std::shared_ptr<AndroidObject> AndroidBridge::create(std::string_view class_name)
{
    if (class_name == intent_class)
        return std::make_shared<AndroidObject>(Intent {});
    refused("new " + std::string(class_name));
    return nullptr;
}

AndroidValue AndroidBridge::get_static(std::string_view class_name, std::string_view field)
{
    if (class_name == intent_class) {
        if (field == "ACTION_SEND")
            return std::string(Intent::ACTION_SEND);
        if (field == "EXTRA_STREAM")
            return std::string(Intent::EXTRA_STREAM);
        if (field == "EXTRA_SUBJECT")
            return std::string(Intent::EXTRA_SUBJECT);
        if (field == "EXTRA_TEXT")
            return std::string(Intent::EXTRA_TEXT);
    }
    return refused(std::string(class_name) + "." + std::string(field));
}

AndroidValue AndroidBridge::call_static(std::string_view class_name, std::string_view method,
                                        std::vector<AndroidValue> const& args)
{
    // Null if there is no first argument or it is not a text; the size is tested before args[0] is
    // touched.
    auto const* text = args.size() >= 1 ? std::get_if<std::string>(&args[0]) : nullptr;
    if (class_name == uri_class && method == "parse" && args.size() == 1 && text)
        return std::make_shared<AndroidObject>(Uri::parse(*text));
    if (class_name == intent_class && method == "createChooser" && args.size() == 2) {
        auto const* target = std::get_if<std::shared_ptr<AndroidObject>>(&args[0]);
        auto const* title = std::get_if<std::string>(&args[1]);
        // The value may hold a null pointer, so that is tested before intent() is called. An
        // address or the activity as target has no intent and is refused.
        if (target && *target && (*target)->intent() && title)
            return std::make_shared<AndroidObject>(Intent::createChooser(*(*target)->intent(), *title));
    }
    return refused(std::string(class_name) + "." + std::string(method));
}

std::shared_ptr<AndroidObject> AndroidBridge::current_activity()
{
    // The wrapper holds a plain pointer to the activity, so it must not be used after the activity
    // is gone.
    return std::make_shared<AndroidObject>(&m_activity);
}

}
