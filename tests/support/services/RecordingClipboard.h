// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/services/Clipboard.h"

#include <optional>
#include <string>
#include <vector>

namespace lumora::services::testing {

// A clipboard for tests: it keeps what was copied and never touches the desktop's.
class RecordingClipboard final : public Clipboard {
public:
    bool set_text(std::string const& utf8) override
    {
        copied.push_back(utf8);
        return works;
    }

    // The last text copied, or what a test put there for a paste.
    std::optional<std::string> text() const override
    {
        if (!works || copied.empty())
            return std::nullopt;
        return copied.back();
    }

    bool works = true;
    std::vector<std::string> copied;
};

}
