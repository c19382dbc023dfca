// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/services/share/ShareRequest.h"

namespace lumora::services {

// Opens the share sheet with a request; the outcome reaches the request's callback.
class ShareService {
public:
    virtual ~ShareService() = default;
    virtual void share(ShareRequest request) = 0;
};

}
