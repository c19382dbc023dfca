// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

namespace lumora::services {

// The desktop's clipboard; the host provides it (it owns the window system's connection).
class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual bool set_text(std::string const& utf8) = 0;
    // The text on the clipboard; none when it holds no text or cannot be read.
    virtual std::optional<std::string> text() const = 0;
};

}
