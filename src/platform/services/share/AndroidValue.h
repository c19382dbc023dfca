// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string>
#include <variant>

namespace lumora::services {

class AndroidObject;

// What crosses the intent bridge: nothing, a text, or an object.
using AndroidValue = std::variant<std::monostate, std::string, std::shared_ptr<AndroidObject>>;

}
