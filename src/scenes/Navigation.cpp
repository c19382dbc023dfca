// The section buttons, the layout switch and the exit question. Each section button shows its
// panel, hides the others and tells the controller; the liked section also rebuilds its grid.
#include "app/GameManager.h"
#include "scenes/MainScene.h"
#include "scenes/SceneKit.h"

#include <array>

namespace lumora::scenes {

using namespace engine;

namespace {

// One tab as data: the button's object name, its caption and the panel it opens. The two strings
// are literals and the panel is a handle, so a copy kept inside a click handler stays usable after
// build_navigation returns.
struct Section {
    char const* button;
    char const* caption;
    Handle<Object> panel;
};

// The chosen panel is recognised by address and skipped while hiding, so tapping the tab of the
// open section doesn't hide its panel first. A handle that has gone null is passed over.
void show_only(std::array<Section, 5> const& sections, Object& chosen)
{
    for (auto const& s : sections) {
        if (s.panel && s.panel.get() != &chosen)
            s.panel->hide();
    }
    chosen.show();
}

// Builds the question as a full-size scrim with the card inside it, so hiding the scrim object
// takes the card and its buttons along.
void build_exit_question(MainSceneParts& parts)
{
    GameManager& m = parts.manager;
    Object& question = panel(parts.overlays, "KapatSorMenu", RectSpec::fill(), theme::scrim);
    Object& card = panel(question, "KapatSorKart", RectSpec::box({ 0.5f, 0.5f }, 420, 250), theme::surface);
    card.get<ImageView>()->corner_radius = 18;
    auto& title = label(card, "KapatSorBaslik", RectSpec::top_band(44, 22, 24, 24), "Leaving already?", theme::title_size,
                        Align::Center);
    title.bold = true;
    label(card, "KapatSorMetin", RectSpec::top_band(54, 70, 28, 28),
          "If you enjoy the pictures, a rating helps a lot.", theme::body_size, Align::Center, theme::text_muted)
        .wrap = true;

    // Rate and Quit split the 420 wide card at its middle: 24 outside and 8 at the split leave
    // each 178 wide, with 16 between them.
    Button& rate = button(card, "RateButton", RectSpec { { 0, 0 }, { 0.5f, 0 }, { 24, 24 }, { -8, 76 } }, "Rate", theme::accent);
    if (auto* caption = rate.object().first_child(); caption && caption->get<TextLabel>())
        caption->get<TextLabel>()->color = theme::background;
    Handle<GameManager> manager(&m);
    rate.on_click([manager] {
        if (manager)
            manager->KapatOylamaButton();
    });
    Button& quit = button(card, "QuitButton", RectSpec { { 0.5f, 0 }, { 1, 0 }, { 8, 24 }, { -24, 76 } }, "Quit");
    quit.on_click([manager] {
        if (manager)
            manager->OyunuKapat();
    });

    Handle<Object> question_object(&question);
    Button& close = button(card, "KapatSorCloseButton", RectSpec::box({ 1, 1 }, 40, 40, { -26, -26 }), "×");
    close.on_click([question_object] {
        if (question_object)
            question_object->hide();
    });
    question.hide();
    // The close button can only hide the question; the manager gets the pointer because it needs a
    // way to reach it.
    m.KapatSorMenu = &question;
}

}

void build_navigation(MainSceneParts& parts)
{
    GameManager& m = parts.manager;
    Handle<GameManager> manager(&m);
    // The sections in the order of the swipes, then the liked pictures.
    std::array<Section, 5> sections { {
        { "CategoryButton", "Categories", &parts.category },
        { "HomeButton", "Home", &parts.home },
        { "PopularButton", "Popular", &parts.popular },
        { "RandomButton", "Random", &parts.random },
        { "LikedButton", "Liked", &parts.liked },
    } };
    // Five tabs give 0.2 each, so tab 1 spans 0.2 to 0.4 of the strip; the 3 unit inset on both
    // sides then leaves 6 between neighbours.
    float const width = 1.f / sections.size();
    for (std::size_t i = 0; i < sections.size(); ++i) {
        Section const& s = sections[i];
        RectSpec rect { { width * i, 0 }, { width * (i + 1), 1 }, { 3, 6 }, { -3, -6 } };
        // The empty caption keeps button() from adding its own label, which leaves room for the
        // smaller one made below.
        Button& b = button(parts.tabs, s.button, rect, "", theme::surface);
        bool category = s.panel.get() == &parts.category;
        // The category caption carries a different object name, so caption_of(), which looks for
        // "Label", returns nullptr for that tab.
        auto& caption = label(b.object(), category ? "KatagoriButton" : "Label", RectSpec::fill(), s.caption,
                              theme::small_size + 2, Align::Center);
        if (category)
            m.KatagoriButton = &caption;
        Handle<Object> panel_object = s.panel;
        bool liked = panel_object.get() == &parts.liked;
        // The array is captured by value because the local one is gone by the time a tap arrives.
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
    // No tab is clicked while building, so the starting section is recorded directly.
    m.SelectedMenu = &parts.home;

    Button& layout = button(parts.header, "LayoutButton", RectSpec { { 1, 0 }, { 1, 1 }, { -112, 12 }, { -12, -12 } }, "Layout");
    layout.on_click([manager] {
        if (manager)
            manager->SahneGecYatay();
    });

    build_exit_question(parts);
}

}
