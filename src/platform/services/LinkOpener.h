#pragma once

#include <string_view>

namespace lumora::services {

// Opens a web address in the user's browser. False when the address was refused or no way to open
// it was found (the reason is logged).
class LinkOpener {
public:
    virtual ~LinkOpener() = default;
    virtual bool open(std::string_view url) = 0;
};

}
