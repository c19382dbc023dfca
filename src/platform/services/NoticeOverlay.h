#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/TextLabel.h"

#include <string>

namespace lumora::services {

// The in-app notice: a short line over everything for a few seconds, placed by the scene on the
// object it shows and hides. A new notice replaces the one shown and starts its time again.
class NoticeOverlay final : public engine::Component {
public:
    std::string_view class_name() const override { return "NoticeOverlay"; }

    static constexpr double shown_seconds = 4;

    engine::Handle<engine::TextLabel> text;

    void present(std::string const& message);
    void close();
};

}
