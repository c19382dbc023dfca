#pragma once

#include <string>

namespace lumora::services {

// The desktop's clipboard; the host provides it (it owns the window system's connection).
class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual bool set_text(std::string const& utf8) = 0;
};

}
