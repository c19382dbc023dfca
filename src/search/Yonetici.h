#pragma once

#include "platform/engine/Component.h"

#include <cstdint>

namespace lumora {

// The maintainers' keyword editor, present only when the app runs with the editor on. Declared here
// with the slot a keyword chip selects; its editing operations come with the editor itself.
class Yonetici final : public engine::Component {
public:
    std::string_view class_name() const override { return "Yonetici"; }

    // The slot being edited: 1 KeyA, 2 KeyB, 3 KeyC; 0 none yet.
    std::int32_t TagNo = 0;
};

}
