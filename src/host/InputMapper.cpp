// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "host/InputMapper.h"

#include "platform/engine/Driving.h"
#include "platform/engine/Engine.h"
#include "platform/services/Clipboard.h"

#include <optional>

namespace lumora::host {

using engine::Key;

namespace {

// Feeds SDL mouse, finger, wheel, key and text events into the engine's input object. Accepted
// button and finger events pass through `pointer`, which converts their position; key events are
// offered to `editing_key` first, and what it declines goes to `key_of` and `repeats`. The press
// flags and the held finger's id last from one event to the next and match a release to an
// accepted press, so events must be handed over in the order they arrive.
std::optional<Key> key_of(SDL_Keysym const& keysym)
{
    bool ctrl = keysym.mod & KMOD_CTRL;
    bool shift = keysym.mod & KMOD_SHIFT;
    // With either Ctrl key held the answer is settled here: an unlisted chord gives nothing
    // instead of falling through, so Ctrl+Enter is not Enter.
    if (ctrl) {
        switch (keysym.sym) {
        case SDLK_f: return Key::Find;
        case SDLK_q: return Key::Quit;
        default: return std::nullopt;
        }
    }
    switch (keysym.sym) {
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_AC_BACK: return Key::Back;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Key::Enter;
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_SPACE: return Key::Space;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_PAGEUP: return Key::PageUp;
    case SDLK_PAGEDOWN: return Key::PageDown;
    case SDLK_HOME: return Key::Home;
    case SDLK_END: return Key::End;
    case SDLK_TAB: return shift ? Key::BackTab : Key::Tab;
    default: return std::nullopt;
    }
}

// Lists the keys that count once per press; a key added to `key_of` repeats while held unless it
// is named here too.
bool repeats(Key key)
{
    return key != Key::Back && key != Key::Escape && key != Key::Enter && key != Key::Space && key != Key::Find
        && key != Key::Quit;
}

}

// Takes layout units, already divided by the window scale. A type that is neither a press nor a
// release counts as a move.
void InputMapper::pointer(Uint32 type, float window_x, float window_y)
{
    engine::Vec2 at = engine::window_to_screen(*m_engine, { window_x, window_y });
    auto& input = m_engine->input();
    if (type == SDL_MOUSEBUTTONDOWN || type == SDL_FINGERDOWN)
        input.pointer_down(at);
    else if (type == SDL_MOUSEBUTTONUP || type == SDL_FINGERUP)
        input.pointer_up(at);
    else
        input.pointer_move(at);
}

bool InputMapper::editing_key(Uint32 type, SDL_KeyboardEvent const& key)
{
    auto& input = m_engine->input();
    bool const ctrl = (key.keysym.mod & KMOD_CTRL) != 0;
    if (ctrl && key.keysym.sym == SDLK_v) {
        if (type == SDL_KEYDOWN) {
            // The clipboard service may not be provided, and it may hold no text; either way
            // nothing is pasted.
            auto* clipboard = m_engine->find_service<services::Clipboard>();
            if (auto text = clipboard ? clipboard->text() : std::nullopt; text && !text->empty())
                input.paste(std::move(*text));
        }
        // The chord is consumed on release as well, and even when there was nothing to paste.
        return true;
    }
    Key mapped;
    if (ctrl && key.keysym.sym == SDLK_a)
        mapped = Key::SelectAll;
    else if (key.keysym.sym == SDLK_LEFT)
        mapped = Key::Left;
    else if (key.keysym.sym == SDLK_RIGHT)
        mapped = Key::Right;
    else if (key.keysym.sym == SDLK_HOME)
        mapped = Key::Home;
    else if (key.keysym.sym == SDLK_END)
        mapped = Key::End;
    else
        return false;
    // Held, the caret keys move on as Backspace deletes on.
    if (type == SDL_KEYDOWN) {
        // A repeat is sent as a release and a new press: a held Left gives down, then up and down
        // for each repeat.
        if (key.repeat)
            input.key_up(mapped);
        input.key_down(mapped);
    } else {
        input.key_up(mapped);
    }
    return true;
}

bool InputMapper::handle(SDL_Event const& e)
{
    auto& input = m_engine->input();
    engine::Vec2 screen = m_engine->screen_size();
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // Touches arrive as finger events; SDL's mouse copies of them would press twice.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
            return false;
        // Drops a press while the button is already held, and a release whose press was not
        // accepted.
        if ((e.type == SDL_MOUSEBUTTONDOWN) == m_mouse_down)
            return false;
        m_mouse_down = e.type == SDL_MOUSEBUTTONDOWN;
        // Mouse positions are in window coordinates: at a scale of 2, x = 300 becomes 150. The
        // setter keeps the scale above zero, so the division holds.
        pointer(e.type, static_cast<float>(e.button.x) / m_window_scale,
                static_cast<float>(e.button.y) / m_window_scale);
        return true;
    case SDL_MOUSEMOTION:
        // Motion counts only during an accepted press; plain hovering is not passed on.
        if (e.motion.which == SDL_TOUCH_MOUSEID || !m_mouse_down)
            return false;
        pointer(e.type, static_cast<float>(e.motion.x) / m_window_scale,
                static_cast<float>(e.motion.y) / m_window_scale);
        return true;
    case SDL_FINGERDOWN:
        // One pointer at a time: a second finger, or a finger during a mouse press, is ignored.
        if (m_finger_down || m_mouse_down)
            return false;
        m_finger_down = true;
        m_finger = e.tfinger.fingerId;
        // SDL gives finger positions as fractions of the window, so they are multiplied by the
        // screen size and need no window scale: 0.5 on a width of 400 is 200.
        pointer(e.type, e.tfinger.x * screen.x, e.tfinger.y * screen.y);
        return true;
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
        // The flag, not the id, tells whether a finger is held, since the id keeps its last value
        // after the finger lifts.
        if (!m_finger_down || e.tfinger.fingerId != m_finger)
            return false;
        if (e.type == SDL_FINGERUP)
            m_finger_down = false;
        pointer(e.type, e.tfinger.x * screen.x, e.tfinger.y * screen.y);
        return true;
    case SDL_MOUSEWHEEL: {
        int mx = 0, my = 0;
        // The wheel scrolls at the cursor's position, asked of SDL here, whether or not a button
        // is held.
        SDL_GetMouseState(&mx, &my);
        float dy = e.wheel.preciseY;
        float dx = e.wheel.preciseX;
        // Flipped (natural) scrolling reports opposite signs; negating both axes gives the engine
        // one convention, so a flipped 1.5 becomes -1.5.
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
            dx = -dx;
            dy = -dy;
        }
        input.wheel(
            engine::window_to_screen(
                *m_engine, { static_cast<float>(mx) / m_window_scale, static_cast<float>(my) / m_window_scale }),
            { dx, dy });
        return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // Ctrl+V, Ctrl+A and the caret keys first: the field's editing keys.
        if (editing_key(e.type, e.key))
            return true;
        auto key = key_of(e.key.keysym);
        // Letters and digits without a mapping end here; what they type arrives separately as
        // SDL_TEXTINPUT.
        if (!key)
            return false;
        // Held keys that move go on (Backspace, arrows, pages, Tab); a held Back or Enter counts once.
        if (e.key.repeat && !repeats(*key))
            return true;
        if (e.type == SDL_KEYDOWN) {
            if (e.key.repeat)
                input.key_up(*key);
            input.key_down(*key);
        } else {
            input.key_up(*key);
        }
        return true;
    }
    case SDL_TEXTINPUT: input.text(e.text.text); return true;
    default: return false;
    }
}

}
