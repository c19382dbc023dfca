// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <SDL.h>

#include <functional>

namespace lumora::engine {
class Engine;
}

namespace lumora::host {

// Turns SDL's window events into the engine's raw input: the left mouse button and the first
// finger become pointer down/move/up (the engine itself tells taps from drags), the wheel scrolls,
// Escape (and the Android back key) is Back; Enter, Backspace, Space, the arrows, Page Up/Down,
// Home, End and Tab (Shift+Tab: BackTab) are keys; Ctrl+F is Find and Ctrl+Q is Quit; typed text
// goes to the focused field, and so do the editing keys (Ctrl+V, Ctrl+A, Left, Right, Home, End).
// Window positions (y down) become screen positions (y up).
class InputMapper {
public:
    explicit InputMapper(engine::Engine& engine) : m_engine(&engine) { }

    // True when the event was input for the engine.
    bool handle(SDL_Event const&);
    // Window coordinates per layout unit, where the host scales the window itself (X11 at a high
    // density); 1 where the window system does (Wayland).
    void set_window_scale(float scale) { m_window_scale = scale > 0 ? scale : 1; }

private:
    void pointer(Uint32 type, float window_x, float window_y);
    // The focused field's editing keys: Ctrl+V pastes the clipboard's text, Ctrl+A selects all,
    // Left, Right, Home and End move the caret. True when the event was one of them.
    bool editing_key(Uint32 type, SDL_KeyboardEvent const& key);

    engine::Engine* m_engine;
    bool m_mouse_down = false;
    SDL_FingerID m_finger = 0;
    bool m_finger_down = false;
    float m_window_scale = 1;
};

}
