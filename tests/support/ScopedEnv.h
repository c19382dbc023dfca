// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

namespace lumora::testing {

// Sets (or, with std::nullopt, unsets) an environment variable for a scope and puts the old state
// back when the scope ends. Not for tests that run threads reading the environment meanwhile.
class ScopedEnv {
public:
    ScopedEnv(std::string name, std::optional<std::string> value);
    ~ScopedEnv();
    ScopedEnv(ScopedEnv const&) = delete;
    ScopedEnv& operator=(ScopedEnv const&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

}
