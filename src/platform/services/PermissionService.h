// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/services/PermissionAnswer.h"

#include <string_view>

namespace lumora::services {

// Runtime permissions: the caller gets the answer as the call's result and goes on after it.
class PermissionService {
public:
    virtual ~PermissionService() = default;
    virtual PermissionAnswer request(std::string_view permission) = 0;
};

}
