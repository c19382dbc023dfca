// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/services/PermissionService.h"

#include <string>
#include <vector>

namespace lumora::services {

// A desktop grants files to the user's own programs without asking, so the answer comes from the
// setting `permission` (Granted, Denied or ShouldAsk), which lets every branch of the app be run.
// It keeps the permissions asked for, for tests.
class SettingPermissionService final : public PermissionService {
public:
    explicit SettingPermissionService(PermissionAnswer answer = PermissionAnswer::Granted) : m_answer(answer) { }

    PermissionAnswer request(std::string_view permission) override
    {
        m_requested.emplace_back(permission);
        return m_answer;
    }

    void set_answer(PermissionAnswer answer) { m_answer = answer; }
    std::vector<std::string> const& requested() const { return m_requested; }

private:
    PermissionAnswer m_answer = PermissionAnswer::Granted;
    std::vector<std::string> m_requested;
};

}
