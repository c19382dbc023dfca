// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The extras of a main scene: the "more" button of the title line with its panel (the sound
// toggle and its two sources, the maker's other apps), and, with the editor on, the keyword editor
// over the viewer.
#include "actions/RotationChoice.h"
#include "actions/Sesler.h"
#include "app/GameManager.h"
#include "catalog/FavouritesExchange.h"
#include "usecases/Settings.h"
#include "platform/engine/AudioSource.h"
#include "platform/engine/Engine.h"
#include "platform/engine/InputField.h"
#include "platform/engine/OpacityGroup.h"
#include "platform/engine/PointerTrigger.h"
#include "platform/engine/Scene.h"
#include "scenes/MainScene.h"
#include "scenes/SceneKit.h"
#include "search/KeyClikt.h"
#include "search/Yonetici.h"

namespace lumora::scenes {

using namespace engine;

namespace {

constexpr float row_height = 52;
constexpr float row_button = 96;
constexpr float rotate_row_height = 80;
constexpr float editor_top = 56; // below the viewer's top bar
constexpr float editor_height = 104;
constexpr float editor_button = 92;

template<typename T, typename F>
void on_click(Button& b, Handle<T> target, F action)
{
    b.on_click([target, action] {
        if (target)
            action(*target);
    });
}

// A control with its highlight ring, hidden until something shows it.
struct Control {
    Button& button;
    Object& highlight;
};

Control control(Object& parent, char const* name, char const* highlight, RectSpec rect, char const* caption,
                Color color)
{
    Button& b = button(parent, name, rect, caption, color);
    Object& ring = panel(b.object(), highlight, RectSpec::fill(-3),
                         Color { theme::accent.r, theme::accent.g, theme::accent.b, 90 });
    ring.get<ImageView>()->corner_radius = theme::corner + 3;
    ring.get<ImageView>()->blocks_taps = false;
    ring.hide();
    return { b, ring };
}

// A line of the panel: its text on the left, its control on the right.
Object& panel_row(Object& card_object, char const* name, float from_top, char const* text)
{
    Object& row = box(card_object, name, RectSpec::top_band(row_height, from_top, 24, 24));
    label(row, std::string(name) + "Text", RectSpec::fill(0, 0, row_button + 12, 0), text, theme::body_size,
          Align::Start)
        .wrap
        = true;
    return row;
}

RectSpec row_control() { return { { 1, 0 }, { 1, 1 }, { -row_button, 4 }, { 0, -4 } }; }

// The sound sources and the toggle. Each of the two controls stands for the state it shows; a tap
// turns that state off.
Sesler& build_sound(MainSceneParts& parts, Object& row)
{
    // On the controller's own object, where the controller finds it.
    Object& holder = parts.manager.object();
    auto& sesler = holder.add<Sesler>();
    auto& click = box(holder, "SesCalar", RectSpec::box({ 0, 0 }, 0, 0)).add<AudioSource>();
    auto& main = box(holder, "AnaSes", RectSpec::box({ 0, 0 }, 0, 0)).add<AudioSource>();
    main.clip = "Ambient";
    main.loop = true;
    main.volume = 0.45f;
    sesler.SesCalar = &click;
    sesler.AnaSes = &main;

    Control on = control(row, "ONSesButton", "ONSesButtonSelecet", row_control(), "On", theme::accent);
    Control off = control(row, "OFFSesButton", "OFFSesButtonSelecet", row_control(), "Off", theme::surface_raised);
    Handle<Sesler> s(&sesler);
    on_click(on.button, s, [](Sesler& t) { t.SesAcKapat(false); });
    on_click(off.button, s, [](Sesler& t) { t.SesAcKapat(true); });
    sesler.ONSesButton = &on.button.object();
    sesler.OFFSesButton = &off.button.object();
    sesler.ONSesButtonSelecet = &on.highlight;
    sesler.OFFSesButtonSelecet = &off.highlight;
    return sesler;
}

// The favourites file line: the file's path, "Export" writes the shown layout's favourites to it,
// "Import" merges the favourites it holds.
void build_favourites_row(GameManager& m, Object& sheet, float from_top)
{
    constexpr float small = 80;
    Object& row = box(sheet, "FavouritesRow", RectSpec::top_band(row_height, from_top, 24, 24));
    Object& field_object = panel(row, "FavouritesPath", RectSpec::fill(0, 4, 2 * small + 16, 4), theme::surface_raised);
    field_object.get<ImageView>()->corner_radius = theme::corner;
    auto& field = field_object.add<InputField>();
    field.placeholder = "Favourites file";
    field.text_size = theme::small_size + 2;
    field.soft_keyboard = false;
    field.set_text_without_notify("~/lumora-favourites.json");
    auto& exchange = row.add<FavouritesExchange>();
    exchange.manager = &m;
    exchange.path = &field;
    Handle<FavouritesExchange> favourites(&exchange);
    Button& save = button(row, "ExportFavouritesButton",
                          RectSpec { { 1, 0 }, { 1, 1 }, { -2 * small - 8, 4 }, { -small - 8, -4 } }, "Export");
    on_click(save, favourites, [](FavouritesExchange& f) { f.export_favourites(); });
    Button& load
        = button(row, "ImportFavouritesButton", RectSpec { { 1, 0 }, { 1, 1 }, { -small, 4 }, { 0, -4 } }, "Import");
    on_click(load, favourites, [](FavouritesExchange& f) { f.import_favourites(); });
}

// "Change wallpaper every:" with its four choices below it; the choice that is on carries a mark.
RotationChoice& build_rotation_row(Object& sheet, float from_top)
{
    Object& row = box(sheet, "RotateRow", RectSpec::top_band(rotate_row_height, from_top, 24, 24));
    auto& rotation = row.add<RotationChoice>();
    Handle<RotationChoice> chooser(&rotation);
    label(row, "RotateRowText", RectSpec::top_band(30, 0), "Change wallpaper every:", theme::body_size, Align::Start);
    Object& choices = box(row, "RotateChoices", RectSpec::bottom_band(44, 0));
    struct Choice {
        char const* name;
        char const* caption;
        char const* word;
    };
    Choice const all[] { { "RotateOffButton", "off", "off" },
                         { "Rotate1hButton", "1 h", "1h" },
                         { "Rotate3hButton", "3 h", "3h" },
                         { "RotateDailyButton", "daily", "daily" } };
    constexpr float gap = 8;
    constexpr float count = std::size(all);
    for (std::size_t i = 0; i < std::size(all); ++i) {
        float left = static_cast<float>(i) / count;
        float right = static_cast<float>(i + 1) / count;
        RectSpec rect {
            { left, 0 }, { right, 1 }, { i == 0 ? 0 : gap / 2, 0 }, { i + 1 == std::size(all) ? 0 : -gap / 2, 0 }
        };
        std::string mark = std::string(all[i].name) + "Mark";
        Control choice = control(choices, all[i].name, mark.c_str(), rect, all[i].caption, theme::surface_raised);
        on_click(choice.button, chooser, [word = std::string(all[i].word)](RotationChoice& r) { r.choose(word); });
        rotation.marks.emplace_back(&choice.highlight);
    }
    return rotation;
}

// The title line's "more" button opens `OthersPanel`: the sound toggle, the maker's other apps,
// and a close button that takes the panel away a second later.
void build_others_panel(MainSceneParts& parts)
{
    GameManager& m = parts.manager;
    Handle<GameManager> manager(&m);

    // Over the sections and the viewer but under the overlays, so the exit question, notices and
    // the spinner still come up over it.
    Object& others = panel(parts.viewer_layer, "OthersPanel", RectSpec::fill(), theme::scrim);
    // Near the top, so the notices its buttons bring up, which stack from the bottom, never cover it.
    constexpr float sheet_height = 350 + rotate_row_height - 16;
    Object& sheet
        = card(others, "OthersCard", RectSpec::box({ 0.5f, 1 }, 420, sheet_height, { 0, -80 - sheet_height * 0.5f }));
    auto& title
        = label(sheet, "OthersTitle", RectSpec::top_band(40, 20, 24, 24), "More", theme::title_size, Align::Start);
    title.bold = true;

    Object& sound_row = panel_row(sheet, "SoundRow", 76, "Sound");
    Sesler& sesler = build_sound(parts, sound_row);
    Handle<Sesler> sound(&sesler);

    Object& apps_row = panel_row(sheet, "AppsRow", 76 + row_height + 8, "More apps from the maker");
    Button& open = button(apps_row, "OthersLinkButton", row_control(), "Open", theme::accent);
    open.on_click([manager, sound] {
        if (sound)
            sound->SesOynat();
        if (manager)
            manager->OtherButton();
    });

    build_favourites_row(m, sheet, 76 + 2 * (row_height + 8));
    Handle<RotationChoice> rotation(&build_rotation_row(sheet, 76 + 3 * (row_height + 8)));

    // A closing panel stays in sight for its last second but takes no more taps: a click meanwhile
    // reaches what lies below it.
    auto& taking = others.add<OpacityGroup>();
    Handle<OpacityGroup> taps(&taking);
    Button& close = button(sheet, "OthersCloseButton", RectSpec::bottom_band(44, 20, 24, 24), "Close");
    close.on_click([manager, sound, taps] {
        if (sound)
            sound->SesOynat();
        if (taps)
            taps->receives_taps = false;
        if (manager)
            manager->GecikmeliKapat();
    });
    others.hide();
    m.OthersPanel = &others;

    Button& more = control(parts.header, "OtherAppsButton", "OtherAppsButtonSelecet",
                           header_slot(HeaderSlot::More, parts.portrait), "\u22EE", theme::surface_raised)
                       .button;
    Handle<Object> panel_object(&others);
    more.on_click([panel_object, sound, taps, manager, rotation] {
        if (sound)
            sound->SesOynat();
        // Opened again while closing: it stays.
        if (manager)
            manager->cancel_call("Kapat");
        if (taps)
            taps->receives_taps = true;
        if (panel_object)
            panel_object->show();
        if (rotation)
            rotation->mark();
    });
}

Button& small_button(Object& row, char const* name, float left, float right, char const* caption)
{
    Button& b = button(row, name, RectSpec { { 1, 0 }, { 1, 1 }, { left, 0 }, { right, 0 } }, caption);
    if (auto* text = b.object().first_child() ? b.object().first_child()->get<TextLabel>() : nullptr)
        text->size = theme::small_size;
    return b;
}

// The editor's panel along the top edge of the viewer: the open picture's three keywords, the
// field for the new one, and the two catalog buttons.
void build_editor(MainSceneParts& parts)
{
    GameManager& m = parts.manager;
    Object& holder = box(parts.canvas, "Yonetici", RectSpec::box({ 0, 0 }, 0, 0));
    auto& editor = holder.add<Yonetici>();
    editor.manager = &m;
    editor.chosen_color = theme::accent;
    editor.label_color = theme::text;
    Handle<Yonetici> e(&editor);

    Object& viewer = m.ResimDetayMenu ? *m.ResimDetayMenu : parts.viewer_layer;
    Object& bar
        = panel(viewer, "YoneticiPanel", RectSpec::top_band(editor_height, editor_top), Color { 10, 11, 16, 225 });

    Object& keys = box(bar, "YoneticiKeys", RectSpec::top_band(36, 8, 12, 12));
    Handle<TextLabel>* targets[] = { &editor.KeyATxt, &editor.KeyBTxt, &editor.KeyCTxt };
    char const* names[] = { "KeyATxt", "KeyBTxt", "KeyCTxt" };
    for (int slot = 0; slot < 3; ++slot) {
        float left = slot / 3.f;
        float right = (slot + 1) / 3.f;
        Object& cell = panel(keys, std::string(names[slot]) + "Kutu",
                             RectSpec { { left, 0 }, { right, 1 }, { 3, 0 }, { -3, 0 } }, theme::surface);
        cell.get<ImageView>()->corner_radius = theme::corner;
        label(cell, std::string("Slot") + char('A' + slot), RectSpec { { 0, 0 }, { 0, 1 }, { 8, 0 }, { 24, 0 } },
              std::string(1, char('A' + slot)), theme::small_size, Align::Start, theme::text_muted);
        *targets[slot]
            = &label(cell, names[slot], RectSpec::fill(26, 0, 6, 0), "", theme::small_size + 1, Align::Start);
    }

    Object& row = box(bar, "YoneticiRow", RectSpec::bottom_band(44, 10, 12, 12));
    Object& field_object
        = panel(row, "GirilenDeger", RectSpec::fill(0, 0, 2 * editor_button + 12, 0), theme::surface_raised);
    field_object.get<ImageView>()->corner_radius = theme::corner;
    auto& field = field_object.add<InputField>();
    field.placeholder = "New keyword, enter to store";
    field.text_size = theme::small_size + 2;
    field.soft_keyboard = false;
    editor.GirilenDeger = &field;
    field.on_submit([e](std::string const&) {
        if (e)
            e->DuzenlemeBittiGuncelle();
    });
    Button& write = small_button(row, "WriteCatalogButton", -2 * editor_button - 6, -editor_button - 6, "Write file");
    on_click(write, e, [](Yonetici& y) { y.DataDosyasinaKaydet(); });
    Button& reference = small_button(row, "ReferenceCatalogButton", -editor_button, 0, "Reference");
    on_click(reference, e, [](Yonetici& y) { y.IlkAdim(); });

    // With the editor on, a keyword of the open picture chooses the slot to edit instead of
    // searching: a search would rebuild the home grid the catalog file is written from, and close
    // the picture being edited.
    for (char const* chip_name : { "KeyAButton", "KeyBButton", "KeyCButton" }) {
        Object* chip = parts.scene.find_any(chip_name);
        KeyClikt* clikt = chip ? chip->get<KeyClikt>() : nullptr;
        if (!clikt)
            continue;
        clikt->yonetici = &editor;
        if (auto* searching = chip->get<PointerTrigger>())
            chip->remove(*searching);
        chip->add<PointerTrigger>().on_click([c = Handle<KeyClikt>(clikt)] {
            if (c)
                c->KeyDogrula();
        });
    }
}

}

void build_extras(MainSceneParts& parts)
{
    build_others_panel(parts);
    if (auto* settings = parts.scene.engine().find_service<Settings>(); settings && settings->editor)
        build_editor(parts);
}

}
