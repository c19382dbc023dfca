// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/services/share/ShareService.h"

#include <vector>

namespace lumora::services::testing {

// A share service for tests: it keeps every request, opens nothing and calls no callback until
// the test answers with finish().
class RecordingShare final : public ShareService {
public:
    void share(ShareRequest request) override { requests.push_back(std::move(request)); }

    void finish(std::size_t index, ShareResult result, std::string const& target)
    {
        if (auto& callback = requests.at(index).callback)
            callback(result, target);
    }

    std::vector<ShareRequest> requests;
};

}
