// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "support/ScopedEnv.h"

#include <cstdlib>

namespace lumora::testing {

namespace {

// Saves a variable's old state on construction and restores it on destruction, both through one
// helper for which std::nullopt means unset.
void apply(std::string const& name, std::optional<std::string> const& value)
{
    if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
    else
        ::unsetenv(name.c_str());
}

}

ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value) : m_name(std::move(name))
{
    // Copied before the change, since setenv may invalidate getenv's pointer.
    if (char const* old = std::getenv(m_name.c_str()))
        m_old = old;
    apply(m_name, value);
}

ScopedEnv::~ScopedEnv() { apply(m_name, m_old); }

}
