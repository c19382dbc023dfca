// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/services/Clipboard.h"

#include <SDL2/SDL_clipboard.h>
#include <SDL2/SDL_stdinc.h>

namespace lumora::host {

// The clipboard through SDL, which the host provides to the engine as the services' Clipboard.
class SdlClipboard final : public services::Clipboard {
public:
    bool set_text(std::string const& utf8) override { return SDL_SetClipboardText(utf8.c_str()) == 0; }
    std::optional<std::string> text() const override
    {
        if (!SDL_HasClipboardText())
            return std::nullopt;
        char* text = SDL_GetClipboardText();
        if (!text)
            return std::nullopt;
        std::string copy(text);
        SDL_free(text);
        return copy;
    }
};

}
