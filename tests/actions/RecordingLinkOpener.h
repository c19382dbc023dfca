#pragma once

#include "platform/services/LinkOpener.h"

#include <string>
#include <vector>

namespace lumora::testing {

// A link opener that opens nothing and keeps every address it was handed, in order.
class RecordingLinkOpener final : public services::LinkOpener {
public:
    bool open(std::string_view url) override
    {
        opened.emplace_back(url);
        return true;
    }

    std::vector<std::string> opened;
};

}
