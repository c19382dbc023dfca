// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "app/GameManager.h"
#include "browse/ImageSelect.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Button.h"
#include "platform/engine/Component.h"
#include "platform/engine/FillImage.h"
#include "platform/engine/Geometry.h"
#include "platform/engine/ImageView.h"
#include "platform/engine/TextLabel.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lumora {

class ImageSelect;

// The full-screen viewer: it sits on the viewer picture (the controller's SelecetZoomImage), the
// first child of the animator object, which is the first child of the viewer panel. It shows the
// selected tile's picture, pages to the neighbours of the same grid on a horizontal drag with a
// slide of the four transition views, swaps the thumbnail for the full-size picture once that has
// arrived, and keeps the persistent activity count ("ToplamIlerleme") with its bar, percentage and
// level name.
//
// It holds the full-size picture only while it shows it: paging away or closing lets go of it, so
// memory keeps a full-size picture only while something shows or keeps it.
class ResimOlay final : public engine::Component {
public:
    std::string_view class_name() const override { return "ResimOlay"; }

    Handle<engine::FillImage> SliderImage;
    float ToplamIlerleme = 0;
    engine::Vec2 IlkKonum;
    engine::Vec2 SonrakKonum;
    engine::Vec2 currentSwipe;
    Handle<engine::ImageView> BirinciResim;
    Handle<engine::ImageView> YeniResim;
    Handle<engine::ImageView> BirinciResimGeri;
    Handle<engine::ImageView> YeniResimGeri;
    std::int32_t MevcutResimSiraNO = 0;
    Handle<GameManager> Manager;
    Handle<Object> SetWalLObje;
    Handle<engine::Animator> Animat;
    Handle<engine::ImageView> BuImage;
    Handle<engine::Button> KeyAButton;
    Handle<engine::Button> KeyBButton;
    Handle<engine::Button> KeyCButton;
    bool HareketET = true;
    Handle<engine::Button> GeriButton;
    bool GeriButtonbool = false;
    Handle<engine::TextLabel> IlerlemeText;
    Handle<engine::TextLabel> ZekaText;
    // A backdrop shown under the transition views while they slide, so the picture below does not
    // show through where they have moved away.
    Handle<Object> GecisPerde;

    void on_load() override;
    void on_start() override;
    void on_shown() override;
    void on_hidden() override;
    engine::DragReply on_drag_begin(engine::Vec2 position) override;
    void on_drag_end(engine::Vec2 position) override;
    // The wheel pages as a swipe does: down (or right) to the next picture, up to the previous.
    bool on_wheel(engine::Vec2 amount) override;

    // A page turn from the keyboard or the wheel, as a horizontal swipe makes it: to the next
    // picture or the previous one, not while a turn is under way.
    void turn_page(bool next);

    void GecikmeliKapat();
    void OrjinalResimGelsin();
    void YandakiResimleriCek();
    Routine BuyukboyResmiIndir();
    // The server's picture of the selected tile at the viewer's pixels, in the set's shape; "" before layout.
    std::string viewer_address(ImageSelect const& selected) const;
    void IlerlemeDurumGuncelemesi();

    // The transition states and how long they take; longer than the delayed calls of a tile paged
    // to before it was triggered, so those always land while it is still selected.
    static constexpr char const* forward_state = "yeniGeri";
    static constexpr char const* backward_state = "ResimGecis";
    static constexpr double transition_seconds = 0.4;
    static_assert(transition_seconds > ImageSelect::tap_delay_seconds
                      && transition_seconds > ImageSelect::details_delay_seconds,
                  "a page must outlast the delayed calls of the tile it pages to");
    static constexpr float full_count = 500;

    // "%" and the percentage with at most 7 significant digits in the current culture's number format.
    static std::string percent_text(float percent);
    // The level name of a percentage; none between the bands (19 to 20, 39 to 40, ...).
    static std::optional<std::string> level_name(float percent);
    // The tile at a position of a grid list, when that position exists and carries a tile.
    ImageSelect* tile_at(ObjectList const& list, std::int32_t position) const;

private:
    void forward();
    void let_go_behind(ObjectList const& list, std::int32_t position);
    void backward();
    void select(ImageSelect& tile);
    static void prefetch(ImageSelect& tile);
    void start_transition(char const* state);
    void set_controls_usable(bool usable);
    void count_activity();
    void let_go_of_pictures();

    // Wheel movement not yet turned into a page (a touchpad sends it in small steps).
    float m_wheel = 0;
};

// The state-end hook of the viewer's animator: at the end of a transition state it ends the
// transition on the ResimOlay of the animator object's first child.
void AnimayonBitti(engine::Animator& animator, std::string const& state);

// Poses the four transition views of a viewer for a state at a progress from 0 to 1.
void pose_transition(ResimOlay& viewer, std::string const& state, float progress);

}
