// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "platform/services/overlays/OnScreenKeyboard.h"

#include "platform/engine/Button.h"
#include "platform/engine/Object.h"

#include <cctype>

namespace lumora::services {

using engine::Object;

namespace {

// One key of a row: what it stands for and how many key widths it takes.
struct KeySpec {
    std::string id;
    float width = 1;
};

// Ten key widths a row; a shorter row is centred.
std::vector<std::vector<KeySpec>> const& rows()
{
    // Built on the first call and kept for the life of the process, so the references that build()
    // takes into it stay valid.
    static std::vector<std::vector<KeySpec>> const layout = [] {
        auto keys = [](std::string const& chars) {
            std::vector<KeySpec> row;
            for (char c : chars)
                row.push_back({ std::string(1, c), 1 });
            return row;
        };
        std::vector<std::vector<KeySpec>> out { keys("1234567890"), keys("qwertyuiop"), keys("asdfghjkl") };
        // Seven letters and two wide keys fill the row exactly: 1.5 + 7 + 1.5 = 10. The row below
        // does the same with 1 + 1 + 5.5 + 2.5.
        std::vector<KeySpec> fourth { { "Shift", 1.5f } };
        for (KeySpec const& k : keys("zxcvbnm"))
            fourth.push_back(k);
        fourth.push_back({ "Back", 1.5f });
        out.push_back(fourth);
        out.push_back({ { "'", 1 }, { "-", 1 }, { "Space", 5.5f }, { "Enter", 2.5f } });
        return out;
    }();
    return layout;
}

// The length test keeps names such as "Shift" from passing as letters. The cast matters because
// std::isalpha is undefined for negative char values.
bool is_letter(std::string const& id) { return id.size() == 1 && std::isalpha(static_cast<unsigned char>(id[0])); }

std::string caption(std::string const& id)
{
    if (id == "Shift")
        return "\u21E7";
    if (id == "Back")
        return "\u232B";
    if (id == "Enter")
        return "\u23CE";
    if (id == "Space")
        return "space";
    return id;
}

}

void OnScreenKeyboard::on_load() { build(); }

void OnScreenKeyboard::build()
{
    // Both on_load() and show() come here, in either order; the flag keeps the second call from
    // adding another grid.
    if (m_built)
        return;
    m_built = true;
    auto const& layout = rows();
    float const row_share = 1.0f / static_cast<float>(layout.size());
    float const half_gap = style.gap / 2;
    engine::Handle<OnScreenKeyboard> self(this);
    for (std::size_t r = 0; r < layout.size(); ++r) {
        Object& row = object().add_child("KeyRow" + std::to_string(r));
        // Rows are stacked from the top edge down: with five rows each share is 0.2, so row 0
        // spans 0.8 to 1 and row 4 spans 0 to 0.2.
        float const top = 1 - row_share * static_cast<float>(r);
        row.layout = { { 0, top - row_share }, { 1, top }, { 0, 0 }, { 0, 0 } };
        float width = 0;
        for (KeySpec const& k : layout[r])
            width += k.width;
        // Half of the unused width goes to the left. The nine keys of "asdfghjkl" start at 0.5, so
        // "a" spans 0.05 to 0.15 of the row.
        float x = (10 - width) / 2;
        for (KeySpec const& k : layout[r]) {
            Object& key = row.add_child("Key_" + k.id);
            // Each key gives up half a gap on every side, so two neighbours stand one full
            // style.gap apart.
            key.layout = { { x / 10, 0 }, { (x + k.width) / 10, 1 }, { half_gap, half_gap }, { -half_gap, -half_gap } };
            x += k.width;
            auto& face = key.add<engine::ImageView>();
            face.color = is_letter(k.id) || k.id.size() == 1 || k.id == "Space" ? style.key : style.special;
            face.corner_radius = style.corner_radius;
            std::string const id = k.id;
            // The handler holds a handle and tests it, so a click that comes after the keyboard is
            // gone does nothing.
            key.add<engine::Button>().on_click([self, id] {
                if (self)
                    self->press(id);
            });
            Object& text = key.add_child("Label");
            auto& label = text.add<engine::TextLabel>();
            label.text = caption(k.id);
            label.size = style.text_size;
            label.color = style.text;
            label.align = engine::Align::Center;
            // set_shift() rewrites the captions collected here; digits and signs stay out because
            // they have no capital form.
            if (is_letter(k.id))
                m_letter_labels.emplace_back(label);
            if (k.id == "Shift")
                m_shift_key = &face;
        }
    }
}

void OnScreenKeyboard::show(bool visible, bool)
{
    if (visible)
        build();
    object().set_shown(visible);
}

bool OnScreenKeyboard::visible() const { return object().active(); }

void OnScreenKeyboard::press(std::string const& key)
{
    if (key == "Shift") {
        set_shift(!m_shift);
        return;
    }
    if (key == "Back") {
        // The loop runs over a copy, so a handler may register another one without invalidating
        // the iteration.
        for (auto const& handler : std::vector(m_back))
            handler();
        return;
    }
    if (key == "Enter") {
        for (auto const& handler : std::vector(m_enter))
            handler();
        return;
    }
    std::string text = key == "Space" ? std::string(" ") : key;
    // Shift lasts for one letter: with it on, "a" is reported as "A" and the next "a" as "a". A
    // digit, sign or space leaves it on. It is cleared before the handlers run, so they already
    // find the lower-case captions.
    if (is_letter(key) && m_shift) {
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
        set_shift(false);
    }
    for (auto const& handler : std::vector(m_key))
        handler(text);
}

void OnScreenKeyboard::set_shift(bool on)
{
    m_shift = on;
    for (auto const& label : m_letter_labels) {
        // A label may be gone, and the recasing below handles one-character captions only.
        if (!label || label->text.size() != 1)
            continue;
        unsigned char const c = static_cast<unsigned char>(label->text[0]);
        label->text = std::string(1, static_cast<char>(on ? std::toupper(c) : std::tolower(c)));
    }
    if (m_shift_key)
        m_shift_key->color = on ? style.active : style.special;
}

}
