// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/services/share/ShareResult.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lumora::services {

// What one share hands to the share sheet. A file without a MIME type is left to the sheet, which
// reads the kind from the file itself. The callback gets the result and the chosen target's name
// (empty when none was chosen); it may run after the scene that asked is gone, so it must not hold
// on to scene objects.
struct ShareRequest {
    struct File {
        std::filesystem::path path;
        std::string mime_type;
    };
    using Callback = std::function<void(ShareResult, std::string const& target)>;

    std::vector<File> files;
    std::optional<std::string> subject;
    std::optional<std::string> text;
    std::optional<std::string> title;
    Callback callback;

    ShareRequest& add_file(std::filesystem::path path, std::string mime_type = {})
    {
        files.push_back({ std::move(path), std::move(mime_type) });
        return *this;
    }
    ShareRequest& set_subject(std::string value)
    {
        subject = std::move(value);
        return *this;
    }
    ShareRequest& set_text(std::string value)
    {
        text = std::move(value);
        return *this;
    }
    ShareRequest& set_title(std::string value)
    {
        title = std::move(value);
        return *this;
    }
    ShareRequest& set_callback(Callback value)
    {
        callback = std::move(value);
        return *this;
    }
};

}
