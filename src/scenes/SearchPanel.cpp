// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "scenes/MainScene.h"

#include "app/GameManager.h"
#include "platform/engine/GridContainer.h"
#include "platform/engine/InputField.h"
#include "platform/engine/OpacityGroup.h"
#include "platform/engine/PointerTrigger.h"
#include "platform/engine/RichTextLabel.h"
#include "platform/engine/ScrollView.h"
#include "platform/services/overlays/OnScreenKeyboard.h"
#include "scenes/SceneKit.h"
#include "search/KeyClikt.h"
#include "search/KeyboardController.h"
#include "search/SearchableDropDown.h"

#include <utility>

namespace lumora::scenes {

using namespace engine;

namespace {

constexpr float option_height = 40;
constexpr float bar_margin = 8;
constexpr float square_button = 44;
constexpr float search_button_width = 96;

// The arrow's caption points the way the list will move: the drop-down turns the arrow upside
// down (scale y -1) while its list is open, which the renderer does not mirror, so the caption
// follows the arrow's scale instead.
class ArrowCaption final : public Component {
public:
    std::string_view class_name() const override { return "ArrowCaption"; }
    Handle<TextLabel> caption;

    void on_frame() override
    {
        if (caption)
            caption->text = object().scale().y < 0 ? "\u25B4" : "\u25BE";
    }
};

template<typename T, typename F>
void on_tap_of(Button& button, Handle<T> target, F action)
{
    button.on_click([target, action] {
        if (target)
            action(*target);
    });
}

// The search field with its suggestion list, the arrow that opens it, the blocker behind it and the
// template of one option. The list hangs below the field, over the sections.
SearchableDropDown& build_dropdown(Object& bar, GameManager& manager, float right_reserve)
{
    // The field's and the arrow's shapes, drawn under them: the bar keeps its look while the field
    // waits for the keywords (which never come without a connection).
    for (auto [name, rect] :
         { std::pair { "SearchFieldBack",
                       RectSpec::fill(12, bar_margin, right_reserve + square_button + 4, bar_margin) },
           std::pair { "SearchArrowBack",
                       RectSpec { { 1, 0 },
                                  { 1, 1 },
                                  { -right_reserve - square_button, bar_margin },
                                  { -right_reserve, -bar_margin } } } }) {
        auto* shape = panel(bar, name, rect, theme::surface_raised).get<ImageView>();
        shape->corner_radius = theme::corner;
        shape->blocks_taps = false;
    }

    Object& holder = box(bar, "ListeAramaScript", RectSpec::fill(12, bar_margin, right_reserve, bar_margin));
    auto& dropdown = holder.add<SearchableDropDown>();

    // Covers the whole screen behind the open list: a tap anywhere else closes it. It comes first,
    // so the field, the arrow and the list (and the bar's buttons) lie over it and stay in reach.
    Button& blocker = button(holder, "blockerButton", RectSpec::fill(-4000), "", Color { 0, 0, 0, 0 });
    blocker.object().get<ImageView>()->corner_radius = 0;
    // Hidden until the list opens (and so never taken for the arrow, the first button shown).
    blocker.object().hide();

    Object& field_object
        = panel(holder, "GirilenVeri", RectSpec::fill(0, 0, square_button + 4, 0), theme::surface_raised);
    field_object.get<ImageView>()->corner_radius = theme::corner;
    auto& field = field_object.add<InputField>();
    field.placeholder = "Search keywords";
    field.text_size = theme::body_size;

    Button& arrow = button(holder, "ddButton", { { 1, 0 }, { 1, 1 }, { -square_button, 0 }, { 0, 0 } }, "\u25BE");
    arrow.object().add<ArrowCaption>().caption = arrow.object().first_child()->get<TextLabel>();

    Object& list = panel(holder, "scrollRect", { { 0, 0 }, { 1, 0 }, { 0, -184 }, { 0, -4 } }, theme::surface);
    list.get<ImageView>()->corner_radius = 10;
    auto& view = list.add<ScrollView>();
    Object& content = box(list, "content", RectSpec::fill());
    auto& grid = content.add<GridContainer>();
    grid.columns = 1;
    grid.cell_height = option_height;
    grid.spacing = 2;
    grid.padding_left = grid.padding_right = grid.padding_top = grid.padding_bottom = 4;
    view.content = &content;

    // One option: a button with a rich label, copied once per suggestion.
    Object& option
        = panel(holder, "buttonsTemplate", RectSpec::box({ 0.5f, 1 }, 200, option_height), theme::surface_raised);
    option.get<ImageView>()->corner_radius = 8;
    option.add<Button>();
    Object& caption = box(option, "Label", RectSpec::fill(14, 0, 14, 0));
    auto& rich = RichTextLabel::add_to(caption);
    if (TextLabel* text = rich.label()) {
        text->size = theme::body_size;
        text->color = theme::text;
    }
    option.hide();

    dropdown.blockerButton = &blocker;
    dropdown.buttonsTemplate = &option;
    manager.GirilenVeri = &field;
    manager.ListeAramaScript = &dropdown;
    // Shown by the keyword index once the suggestions are in place.
    holder.hide();
    return dropdown;
}

// The keyboard panel over the bottom of the screen: the key grid inside an input area that fades in.
KeyboardController& build_keyboard_panel(MainSceneParts& parts)
{
    float const height = parts.portrait ? 300 : 320;
    Object& panel_object = panel(parts.overlays, "KlawyeObje", RectSpec::bottom_band(height), theme::surface);
    auto& controller = panel_object.add<KeyboardController>();

    Object& area = box(panel_object, "inputArea", RectSpec::fill());
    auto& group = area.add<OpacityGroup>();
    group.opacity = 0;
    group.interactable = false;
    group.receives_taps = false;

    panel(area, "Accent", RectSpec::top_band(3), theme::accent);
    label(area, "Hint", RectSpec::top_band(40, 6, 20, 80), "Type a keyword", theme::small_size, Align::Start,
          theme::text_muted);
    Button& close = button(area, "KeyboardCloseButton", { { 1, 1 }, { 1, 1 }, { -68, -44 }, { -12, -8 } }, "\u00D7");

    RectSpec grid_rect = parts.portrait ? RectSpec::fill(8, 8, 8, 50)
                                        : RectSpec { { 0.5f, 0 }, { 0.5f, 1 }, { -380, 8 }, { 380, -50 } };
    Object& grid = box(area, "keyboard", grid_rect);
    auto& keys = grid.add<services::OnScreenKeyboard>();
    keys.style.text_size = theme::body_size;

    controller.keyboard = &keys;
    controller.inputAnswer = parts.manager.GirilenVeri;
    controller.inputArea = &group;

    on_tap_of(close, Handle<KeyboardController>(&controller), [](KeyboardController& c) {
        c.ShowKeyboard(false);
        c.object().hide();
    });

    panel_object.hide();
    parts.manager.KlawyeObje = &panel_object;
    return controller;
}

// The notice for a keyword without pictures, unless the home section placed one already.
void ensure_no_keyword_notice(MainSceneParts& parts)
{
    if (parts.manager.KeyyokObje)
        return;
    Object& notice = card(parts.home, "KeyyokObje", RectSpec::box({ 0.5f, 0.6f }, parts.portrait ? 420 : 520, 96),
                          theme::surface_raised);
    auto& text = label(notice, "Text", RectSpec::fill(20, 0, 20, 0), "No wallpapers for this keyword", theme::body_size,
                       Align::Center);
    text.wrap = true;
    notice.hide();
    parts.manager.KeyyokObje = &notice;
}

// The viewer's keyword buttons become keyword chips reading the detail panel's keyword labels.
// A chip tapped while the viewer is open closes the viewer first: the search rebuilds the home
// grid and removes the tiles the viewer was paging through.
void wire_keyword_chips(MainSceneParts& parts)
{
    GameManager& manager = parts.manager;
    struct Chip {
        char const* button;
        Handle<TextLabel> label;
        std::int32_t number;
    };
    for (Chip const& chip : { Chip { "KeyAButton", manager.KeyA, 1 }, Chip { "KeyBButton", manager.KeyB, 2 },
                              Chip { "KeyCButton", manager.KeyC, 3 } }) {
        Object* target = parts.scene.find_any(chip.button);
        if (!target)
            continue;
        auto& clikt = target->add<KeyClikt>();
        clikt.Manager = &manager;
        clikt.KeyNo = chip.number;
        clikt.KeyText = chip.label;
        if (!clikt.KeyText)
            clikt.KeyText = target->get<TextLabel>();
        auto tap
            = [c = Handle<KeyClikt>(&clikt), m = Handle<GameManager>(&manager), show_home = home_into_view(parts)] {
                  if (!c)
                      return;
                  if (m && m->ResimDetayMenu && m->ResimDetayMenu->active())
                      m->GeriButtons();
                  show_home();
                  c->Tikla();
              };
        if (auto* trigger = target->get<PointerTrigger>())
            trigger->on_click(tap);
        else if (auto* pressed = target->get<Button>())
            pressed->on_click(tap);
    }
}

}

// The search bar under the title line: the search field with its suggestions, search, cancel and
// keyboard buttons; the keyboard panel; the no-pictures notice; the viewer's keyword chips.
void build_search_panel(MainSceneParts& parts)
{
    GameManager& manager = parts.manager;
    Object& bar = parts.search;
    // The suggestion list hangs over the sections, so the bar is drawn after them (and still under
    // the viewer and the overlays).
    bar.set_parent(parts.canvas);
    parts.viewer_layer.set_parent(parts.canvas);
    parts.overlays.set_parent(parts.canvas);

    float const right_reserve = 12 + search_button_width + 2 * (square_button + bar_margin) + bar_margin;
    SearchableDropDown& dropdown = build_dropdown(bar, manager, right_reserve);

    float x = 12;
    auto right_button = [&](char const* name, float width, char const* caption, Color color) -> Button& {
        Button& b = button(bar, name, { { 1, 0 }, { 1, 1 }, { -x - width, bar_margin }, { -x, -bar_margin } }, caption,
                           color);
        x += width + bar_margin;
        return b;
    };
    Button& search = right_button("SearchButton", search_button_width, "Search", theme::accent);
    if (auto* caption = caption_of(search))
        caption->bold = true;
    Button& cancel = right_button("SearchCancelButton", square_button, "\u00D7", theme::surface_raised);
    Button& keyboard_button = right_button("KeyboardButton", square_button, "\u2328", theme::surface_raised);

    // Under the field while a search is being put together; a search hides it.
    Object& composing = panel(dropdown.object(), "AramaSonucObje", RectSpec::bottom_band(3, -3, 6, square_button + 10),
                              theme::accent);
    composing.hide();
    manager.AramaSonucObje = &composing;

    KeyboardController& controller = build_keyboard_panel(parts);
    ensure_no_keyword_notice(parts);
    wire_keyword_chips(parts);

    Handle<GameManager> m(&manager);
    Handle<KeyboardController> kc(&controller);
    Handle<SearchableDropDown> dd(&dropdown);
    InputField& field = *manager.GirilenVeri;
    // Enter starts the search before the field's own submit handling (wired later) runs.
    auto show_home = home_into_view(parts);
    field.on_submit([m, show_home](std::string const&) {
        // While the exit question is up, Enter in the field searches nothing behind it.
        if (!m || (m->KapatSorMenu && m->KapatSorMenu->active()))
            return;
        show_home();
        m->AramaBaslat();
    });
    field.on_value_changed([kc](std::string const&) {
        if (kc)
            kc->OnInputFieldChange();
    });
    field.object().add<PointerTrigger>().on_click([dd, c = Handle<Object>(&composing)] {
        if (dd)
            dd->TumunuAc();
        if (c)
            c->show();
    });
    on_tap_of(search, m, [show_home](GameManager& g) {
        show_home();
        g.AramaBaslat();
    });
    on_tap_of(cancel, m, [](GameManager& g) { g.ARamaIptalOlay(); });
    keyboard_button.on_click([m, kc] {
        // A second press takes the key grid away again; the typed text stays.
        if (m && m->KlawyeObje && m->KlawyeObje->active()) {
            m->KlawyeObje->hide();
            return;
        }
        if (m)
            m->AramaKlavyeAc();
        if (kc)
            kc->ShowKeyboard(true);
    });
}

}
