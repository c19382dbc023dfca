// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string_view>

namespace lumora::services {

// Opens a web address in the user's browser, or shows a file in its folder in the file manager.
// open is false when the address was refused or no way to open it was found (the reason is
// logged); a way that fails later says so too.
class LinkOpener {
public:
    virtual ~LinkOpener() = default;
    virtual bool open(std::string_view url) = 0;
    virtual void show_in_folder(std::filesystem::path const& file) = 0;
};

}
