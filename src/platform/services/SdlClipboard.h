#pragma once

#include "platform/services/Clipboard.h"

#include <SDL2/SDL_clipboard.h>
#include <SDL2/SDL_stdinc.h>

namespace lumora::services {

// The clipboard through SDL, for the host (which links SDL) to provide to the engine.
// Header only, so the platform library itself does not need SDL.
class SdlClipboard final : public Clipboard {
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
