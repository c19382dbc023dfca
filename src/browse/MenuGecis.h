// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

#include <cstdint>

namespace lumora {

class CubukEfekt;
class GameManager;

// Horizontal swipes over the section area move to the neighbouring section (categories, home,
// popular, random; no wrap-around) and glide the marker bar there. After each horizontal swipe the
// bar is locked for 0.5 s; then the controller's current section takes the new number.
class MenuGecis final : public engine::Component {
public:
    std::string_view class_name() const override { return "MenuGecis"; }

    struct Ray {
        engine::Vec2 origin;
        float length = 0;
    };
    struct RayHit {
        engine::Handle<engine::Object> object;
        engine::Vec2 point;
    };

    engine::Vec2 IlkKonum;
    engine::Vec2 SonrakKonum;
    engine::Vec2 currentSwipe;
    static inline std::int32_t MevcutAdresNo = 1;
    engine::Handle<GameManager> Manager;
    engine::Handle<CubukEfekt> cubukEfekt;
    engine::Handle<engine::Object> Catagoriy;
    engine::Handle<engine::Object> Home;
    engine::Handle<engine::Object> Popiler;
    engine::Handle<engine::Object> Random;
    engine::Handle<engine::Object> Begeniler;
    engine::Handle<engine::Object> Select;
    engine::Handle<engine::Object> EfektCatagoriy;
    engine::Handle<engine::Object> EfektHome;
    engine::Handle<engine::Object> EfektPopiler;
    engine::Handle<engine::Object> EfektRandom;
    bool HareketET = true;
    std::int32_t AnlikDeger = 1;
    std::uint32_t layerMask = ~0u;
    Ray ray;
    RayHit hitData;

    void on_start() override;
    engine::DragReply on_drag_begin(engine::Vec2 position) override;
    void on_drag_end(engine::Vec2 position) override;

    void GecikmeliKapat();
    void TiklaGelsin();
    // A section chosen another way (its button, a category tile) while a swipe's section is still
    // to be published: the publish then reports the section chosen last, the one on screen.
    void section_chosen(std::int32_t section);

private:
    void GirisYap(std::int32_t hedef);
};

}
