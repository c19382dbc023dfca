#pragma once

#include "platform/services/Clipboard.h"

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

    bool works = true;
    std::vector<std::string> copied;
};

}
