// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/services/links/LinkOpener.h"

#include <string>
#include <vector>

namespace lumora::testing {

// A link opener that opens nothing and keeps every address and every file it was handed, in order.
class RecordingLinkOpener final : public services::LinkOpener {
public:
    bool open(std::string_view url) override
    {
        opened.emplace_back(url);
        return true;
    }
    void show_in_folder(std::filesystem::path const& file) override { folders_shown.push_back(file); }

    std::vector<std::string> opened;
    std::vector<std::filesystem::path> folders_shown;
};

}
