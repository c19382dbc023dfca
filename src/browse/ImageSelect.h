// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "app/GameManager.h"
#include "platform/engine/Button.h"
#include "platform/engine/Component.h"
#include "platform/engine/ImageView.h"
#include "platform/engine/Object.h"
#include "platform/gfx/Texture.h"
#include "platform/net/WebRequest.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace lumora {

// A picture tile: the component on one cell of every picture grid (home, category results,
// popular, random, liked). A grid builder sets its identity (Manager, ImageNO, SiraNO, the grid's
// list, the keywords, ...); from then on the tile works by itself. It builds the thumbnail and
// full-size addresses from the identifier and the layout, shows the scene's loading picture,
// downloads its thumbnail only when it is triggered (a trigger zone, a builder that loads at once,
// the viewer), frees the thumbnail again when it leaves the zone, opens the viewer on a tap and
// fetches the picture's like count and keywords for it.
//
// It owns its thumbnail (the view and `KucukHafizaTexture` hold the only references) and its
// latest request; it never owns the grid's list, which the controller keeps.
class ImageSelect final : public engine::Component {
public:
    std::string_view class_name() const override { return "ImageSelect"; }

    Handle<GameManager> Manager;
    Handle<Object> SelectedMenu;
    Handle<engine::ImageView> SelecetZoomImage;
    std::int32_t ImageNO = 0;
    std::int32_t SiraNO = 0;
    std::string BuyukBoyURl;
    std::string KucukBoyURL;
    std::int32_t BegeniSayisi = 0;
    // The catalog's own field names, kept as they are; nothing else in the tree uses them.
    // NOLINTBEGIN(bugprone-reserved-identifier)
    std::string _KeyA;
    std::string _KeyB;
    std::string _KeyC;
    // NOLINTEND(bugprone-reserved-identifier)
    Handle<engine::ImageView> ThisImage;
    gfx::TextureRef placeholder;
    // The grid this tile belongs to, as one of the controller's lists (for example
    // &GameManager::AnaResimlerListe); none until the builder sets it. Read it with liste().
    ObjectList GameManager::*mevcutListe = nullptr;
    bool begenilenResim = false;
    bool BilgilerVerildi = false;
    Handle<engine::Button> BegeniButton;
    gfx::TextureRef KucukHafizaTexture;
    net::WebRequestRef request;
    bool TekSefer = false;
    // The picture menu the liked-grid builder hands over; kept for the scene, not read here.
    Handle<Object> PictureMenu;

    void on_start() override;
    bool handles_tap() const override { return true; }
    void on_tap(engine::Vec2) override;

    void StarttaOlcak();
    void Tetiklen();
    Routine KucukBoyResmiIndir(std::string Url);
    // The server's picture at the tile's pixels where the screen has more than one a unit; "" otherwise.
    std::string sized_thumbnail_address() const;
    void KaydirmaHafizaDeneme();
    void TekrarIndir();
    void Dispose();
    void StopAll();
    void resimindirmeyiDurdur();
    void ResmeTikla();
    void DetayGelsin();
    Routine DetaylariOlustur();
    void DetayVerileriISLE();
    void TetikleVerTikla();

    // The tile objects of this tile's grid, in grid order (empty while no list is set or the
    // controller is gone).
    ObjectList const& liste() const;

    // The paths of a picture on the catalog server, from its identifier, the identity word and the
    // active scene's name ("Menu" is the phone set, any other name the tablet set).
    static std::string thumbnail_path(std::string_view identity_word, std::int32_t id, std::string_view scene_name);
    static std::string full_size_path(std::string_view identity_word, std::int32_t id, std::string_view scene_name);

    // The routine kinds, which restart rather than run side by side.
    static constexpr std::string_view thumbnail_routine = "KucukBoyResmiIndir";
    static constexpr std::string_view details_routine = "DetaylariOlustur";
    // The delayed calls of a tile paged to before it was triggered: its tap, then its details.
    static constexpr double tap_delay_seconds = 0.2;
    static constexpr double details_delay_seconds = 0.3;

    // The tile of a pool cell that a grid refills, added when the cell has none.
    static ImageSelect& of_cell(engine::Object& cell);
    // A refilled cell's picture: the record's identifier, like count and keywords, at `position` of
    // the controller's list `liste`.
    void take_picture(GameManager& manager, Resimler const& record, std::int32_t position,
                      ObjectList GameManager::*liste);

private:
    // The object's picture view, added (showing the loading picture) when it has none.
    engine::ImageView& picture_view();
    void release_request();
    void show_could_not_load(net::WebRequest const& failed);
};

// A grid cell as the pools hold it: named "Cell", detected by trigger zones, and at scale 0 until
// the grid reveals it.
engine::Object& make_tile_cell(engine::Object& parent);

}
