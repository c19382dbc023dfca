// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The section buttons, the layout switch and the exit question. Each section button shows its
// panel, hides the others and tells the controller; the liked section also rebuilds its grid.
#include "app/GameManager.h"
#include "scenes/MainScene.h"
#include "scenes/ReturnToSection.h"
#include "scenes/SceneKit.h"
#include "scenes/TabHighlight.h"

#include <array>

namespace lumora::scenes {

using namespace engine;

namespace {

struct Section {
    char const* button;
    char const* caption;
    Handle<Object> panel;
    float share; // of the strip's width on a phone-sized window, where the longer captions need more
};

constexpr float strip_margin = 8; // from the screen edges
constexpr float tab_gap = 6;

// Tab `index` of the strip: the width left after the margins and gaps is shared out, by the
// sections' shares in portrait and evenly in landscape.
RectSpec tab_rect(std::array<Section, 5> const& sections, std::size_t index, bool portrait)
{
    float total = 0;
    for (auto const& s : sections)
        total += portrait ? s.share : 1;
    float before = 0;
    for (std::size_t i = 0; i < index; ++i)
        before += portrait ? sections[i].share : 1;
    float const from = before / total;
    float const to = (before + (portrait ? sections[index].share : 1)) / total;
    // Fixed widths: both margins and the gaps between the tabs, taken out in proportion.
    float const fixed = 2 * strip_margin + tab_gap * static_cast<float>(sections.size() - 1);
    float const gaps_before = tab_gap * static_cast<float>(index);
    return { { from, 0 },
             { to, 1 },
             { strip_margin - from * fixed + gaps_before, 6 },
             { strip_margin - to * fixed + gaps_before, -6 } };
}

void show_only(std::array<Section, 5> const& sections, Object& chosen)
{
    for (auto const& s : sections) {
        if (s.panel && s.panel.get() != &chosen)
            s.panel->hide();
    }
    chosen.show();
}

void build_exit_question(MainSceneParts& parts)
{
    GameManager& m = parts.manager;
    Object& question = panel(parts.overlays, "KapatSorMenu", RectSpec::fill(), theme::scrim);
    Object& sheet = card(question, "KapatSorKart", RectSpec::box({ 0.5f, 0.5f }, 420, 250));
    auto& title = label(sheet, "KapatSorBaslik", RectSpec::top_band(44, 22, 24, 24), "Leaving already?",
                        theme::title_size, Align::Center);
    title.bold = true;
    label(sheet, "KapatSorMetin", RectSpec::top_band(54, 70, 28, 28),
          "If you enjoy the pictures, a rating helps a lot.", theme::body_size, Align::Center, theme::text_muted)
        .wrap
        = true;

    Button& rate = button(sheet, "RateButton", RectSpec { { 0, 0 }, { 0.5f, 0 }, { 24, 24 }, { -8, 76 } }, "Rate",
                          theme::accent);
    if (auto* caption = caption_of(rate))
        caption->bold = true;
    Handle<GameManager> manager(&m);
    rate.on_click([manager] {
        if (manager)
            manager->KapatOylamaButton();
    });
    Button& quit = button(sheet, "QuitButton", RectSpec { { 0.5f, 0 }, { 1, 0 }, { 8, 24 }, { -24, 76 } }, "Quit");
    quit.on_click([manager] {
        if (manager)
            manager->OyunuKapat();
    });

    Handle<Object> question_object(&question);
    Button& close = button(sheet, "KapatSorCloseButton", RectSpec::box({ 1, 1 }, 40, 40, { -26, -26 }), "×");
    close.on_click([question_object] {
        if (question_object)
            question_object->hide();
    });
    question.hide();
    m.KapatSorMenu = &question;
}

}

void build_navigation(MainSceneParts& parts)
{
    GameManager& m = parts.manager;
    Handle<GameManager> manager(&m);
    // The sections in the order of the swipes, then the liked pictures.
    std::array<Section, 5> sections { {
        { "CategoryButton", "Categories", &parts.category, 1.3f },
        { "HomeButton", "Home", &parts.home, 0.9f },
        { "PopularButton", "Popular", &parts.popular, 1 },
        { "RandomButton", "Random", &parts.random, 1 },
        { "LikedButton", "Liked", &parts.liked, 0.9f },
    } };
    auto& highlight = box(parts.tabs, "TabHighlight", RectSpec::box({ 0, 0 }, 0, 0)).add<TabHighlight>();
    auto& return_to = parts.tabs.add<ReturnToSection>();
    for (std::size_t i = 0; i < sections.size(); ++i) {
        Section const& s = sections[i];
        Button& b = button(parts.tabs, s.button, tab_rect(sections, i, parts.portrait), "", theme::surface);
        bool category = s.panel.get() == &parts.category;
        auto& caption = label(b.object(), category ? "KatagoriButton" : "Label", RectSpec::fill(4, 0, 4, 0), s.caption,
                              parts.portrait ? theme::small_size + 1 : theme::small_size + 2, Align::Center);
        if (category)
            m.KatagoriButton = &caption;
        highlight.tabs.push_back({ b.object().get<ImageView>(), &caption, s.panel });
        return_to.sections.push_back({ s.panel ? s.panel->name : std::string(), &b });
        Handle<Object> panel_object = s.panel;
        bool liked = panel_object.get() == &parts.liked;
        b.on_click([manager, sections, panel_object, liked] {
            if (!manager || !panel_object)
                return;
            show_only(sections, *panel_object);
            manager->SeciliMenu(panel_object.get());
            if (liked && manager)
                manager->BegenilenResimleriGetir();
        });
        // The popular and the random sections also fill their grids (after the section is chosen).
        if (panel_object.get() == &parts.popular)
            b.on_click([manager] {
                if (manager)
                    manager->ButtonPopilerResimleriVer();
            });
        if (panel_object.get() == &parts.random)
            b.on_click([manager] {
                if (manager)
                    manager->ButtonRasgeleResimleriVer();
            });
    }
    m.SelectedMenu = &parts.home;

    Button& layout = button(parts.header, "LayoutButton", header_slot(HeaderSlot::Layout, parts.portrait), "Layout");
    if (auto* caption = caption_of(layout))
        caption->size = header_caption_size(parts.portrait);
    layout.on_click([manager] {
        if (manager)
            manager->SahneGecYatay();
    });

    build_exit_question(parts);
}

}
