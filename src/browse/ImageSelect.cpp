// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "browse/ImageSelect.h"

#include "browse/ResimOlay.h"
#include "usecases/CacheUse.h"
#include "usecases/ScriptRequest.h"
#include "usecases/Settings.h"
#include "platform/engine/Engine.h"
#include "platform/engine/PictureFit.h"
#include "platform/engine/Scene.h"
#include "platform/engine/TriggerArea.h"
#include "platform/net/Address.h"
#include "platform/net/WebClient.h"
#include "platform/services/DesktopDisplay.h"
#include "protocol/PicturePaths.h"
#include "protocol/Scripts.h"
#include "protocol/SizedPicture.h"

#include <cmath>
#include <vector>

namespace lumora {

using namespace engine;

namespace {

// Takes one grid tile from identity to picture to tap. StarttaOlcak turns the number and scene
// into two addresses, Tetiklen starts the thumbnail routine and then refuses to start another
// until TekSefer is cleared, and the routine puts the texture into the view. A tap makes the tile
// the controller's selected picture, then asks the server for its like count and keywords; the
// reply goes on to the controller only while that selection still stands. The routine and its
// request belong together, so code that stops a download has to deal with both.
std::string server_address(Engine const& engine)
{
    auto* settings = engine.find_service<Settings>();
    return settings ? settings->server : std::string();
}

}

std::string ImageSelect::thumbnail_path(std::string_view word, std::int32_t id, std::string_view scene_name)
{
    return protocol::PicturePaths::picture_address(word, protocol::layout_of_scene(scene_name),
                                                   protocol::PictureSize::Thumbnail, id);
}

std::string ImageSelect::full_size_path(std::string_view word, std::int32_t id, std::string_view scene_name)
{
    return protocol::PicturePaths::picture_address(word, protocol::layout_of_scene(scene_name),
                                                   protocol::PictureSize::Full, id);
}

ObjectList const& ImageSelect::liste() const
{
    static ObjectList const empty;
    GameManager* manager = Manager.get();
    if (!manager || !mevcutListe)
        return empty;
    return manager->*mevcutListe;
}

ImageView& ImageSelect::picture_view()
{
    if (auto* view = object().get<ImageView>())
        return *view;
    auto& view = object().add<ImageView>();
    view.texture = placeholder;
    view.enabled = true;
    view.cover = true;
    view.corner_radius = 8;
    return view;
}

void ImageSelect::release_request()
{
    if (request) {
        // Aborting before the reset ends the transfer for the routine too, which waits on its own
        // reference to the same request.
        request->abort();
        request.reset();
    }
}

void ImageSelect::on_start()
{
    if (Manager)
        BegeniButton = Manager->begeniButton;
    StarttaOlcak();
}

// Addresses are built here from the current ImageNO, so a tile given another picture by
// take_picture needs this call before Tetiklen, or it would fetch the earlier address.
void ImageSelect::StarttaOlcak()
{
    std::string const& scene_name = scene().name();
    std::string word = Manager ? Manager->UygulamaAdim : std::string();
    if (Manager)
        placeholder = Manager->YukleniyorResmi();
    std::string server = server_address(engine());
    KucukBoyURL = net::join_address(server, thumbnail_path(word, ImageNO, scene_name));
    BuyukBoyURl = net::join_address(server, full_size_path(word, ImageNO, scene_name));

    if (begenilenResim) {
        BilgilerVerildi = true;
        Tetiklen();
    } else {
        BilgilerVerildi = false;
    }

    // Only a cell without a view is scaled to 1 here, which brings a cell made at scale 0 into
    // sight; one that has a view keeps its scale.
    if (!object().get<ImageView>()) {
        ThisImage = &picture_view();
        object().set_scale(1);
    }
}

void ImageSelect::Tetiklen()
{
    if (!BilgilerVerildi) {
        object().name = std::to_string(ImageNO);
        if (Manager)
            SelecetZoomImage = Manager->SelecetZoomImage;
        if (!object().get<ImageView>())
            ThisImage = &picture_view();
        BilgilerVerildi = true;
    }
    // An inactive tile leaves before TekSefer is set, so a trigger after it becomes active can
    // still load.
    if (TekSefer || !object().active())
        return;
    restart_routine(thumbnail_routine, KucukBoyResmiIndir(KucukBoyURL));
    TekSefer = true;
}

Routine ImageSelect::KucukBoyResmiIndir(std::string Url)
{
    auto* web = engine().find_service<net::WebClient>();
    if (!web)
        co_return;
    // On a high-density screen the thumbnail at the tile's own pixels first; the set's small
    // picture where the server has none at that size.
    std::vector<std::string> addresses;
    if (std::string sized = sized_thumbnail_address(); !sized.empty())
        addresses.push_back(std::move(sized));
    addresses.push_back(std::move(Url));
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        bool const last = i + 1 == addresses.size();
        // Only the fallback picture is fitted to the tile, since the sized one was already
        // requested at the tile's pixels.
        gfx::Fit const fit = last ? engine::picture_fit(object()) : gfx::Fit {};
        request = web->get_texture_cached(addresses[i], fit, CacheUse::pictures);
        // The local reference keeps this request readable after the member is cleared or replaced,
        // and lets the code below clear the member only if it still names this request.
        net::WebRequestRef pending = request;
        co_await wait_for(pending);

        // An aborted request neither falls back to the next address nor shows the failure picture;
        // the tile stays as it is.
        if (pending->error() == net::WebError::Aborted)
            co_return;
        if (pending->error() != net::WebError::None || !pending->texture()) {
            if (!last) {
                request.reset();
                continue;
            }
            show_could_not_load(*pending);
            co_return;
        }
        if (!ThisImage)
            ThisImage = object().get<ImageView>();
        if (pending->body_complete()) {
            if (ThisImage)
                ThisImage->texture = pending->texture();
            KucukHafizaTexture = pending->texture();
            TekSefer = true;
            // The finished request still holds the texture: let it go, so the view and
            // KucukHafizaTexture are its only holders.
            if (request == pending)
                request.reset();
        } else {
            pending->abort();
            if (request == pending)
                request.reset();
            Tetiklen();
        }
        co_return;
    }
}

// Works out the tile's size in device pixels, rounding up: a 101 by 80 tile at density 1.5 gives
// 152 by 120. An empty result makes the routine go straight to the set's small picture.
std::string ImageSelect::sized_thumbnail_address() const
{
    auto* display = engine().find_service<services::DesktopDisplay>();
    float const density = display ? display->density() : 1.f;
    engine::Rect const rect = object().rect();
    if (density <= 1 || rect.w < 1 || rect.h < 1 || !Manager)
        return {};
    protocol::PixelSize const size { static_cast<int>(std::ceil(rect.w * density)),
                                     static_cast<int>(std::ceil(rect.h * density)) };
    if (!protocol::SizedPicturePath::within_bounds(size))
        return {};
    return net::join_address(engine().service<Settings>().server,
                             protocol::SizedPicturePath::address(Manager->UygulamaAdim, size, ImageNO));
}

void ImageSelect::show_could_not_load(net::WebRequest const& failed)
{
    // A quiet picture instead of the loading one, which would promise a picture that is not
    // coming; the next trigger (the zone, the viewer) asks again.
    if (auto* view = object().get<ImageView>(); view && Manager)
        view->texture = Manager->CouldNotLoadPicture();
    TekSefer = false;
    if (request)
        request.reset();
    // Without a connection the probe shows the no-connection panel.
    if (failed.network_error() && Manager)
        Manager->NetKonturolEt();
}

// Shows the placeholder and reloads without looking at TekSefer, so it also works on a tile that
// has loaded before. An inactive tile gets the placeholder but no download.
void ImageSelect::KaydirmaHafizaDeneme()
{
    if (auto* view = object().get<ImageView>()) {
        view->texture = placeholder;
        view->enabled = true;
    }
    if (active())
        restart_routine(thumbnail_routine, KucukBoyResmiIndir(KucukBoyURL));
}

void ImageSelect::TekrarIndir()
{
    if (ThisImage)
        ThisImage->texture = placeholder;
    TekSefer = false;
    Tetiklen();
}

ImageSelect& ImageSelect::of_cell(Object& cell)
{
    if (auto* tile = cell.get<ImageSelect>())
        return *tile;
    return cell.add<ImageSelect>();
}

// Copies the record's data only: the addresses, TekSefer and the texture shown still belong to the
// previous picture until the caller renews them.
void ImageSelect::take_picture(GameManager& manager, Resimler const& record, std::int32_t position,
                               ObjectList GameManager::*liste)
{
    Manager = &manager;
    ImageNO = record.ID;
    SiraNO = position;
    mevcutListe = liste;
    BegeniSayisi = record.BegeniSayisi;
    _KeyA = record.KeyA;
    _KeyB = record.KeyB;
    _KeyC = record.KeyC;
}

// Frees the thumbnail and stops its download. TekSefer is left alone, so once it is set Tetiklen
// will not load again; TekrarIndir or KaydirmaHafizaDeneme does.
void ImageSelect::Dispose()
{
    if (!ThisImage)
        return;
    // The placeholder stays in the view. Another texture is dropped together with
    // KucukHafizaTexture, since one remaining reference would keep it in memory.
    if (ThisImage->texture != placeholder) {
        if (ThisImage->texture)
            KucukHafizaTexture.reset();
        ThisImage->texture.reset();
    }
    // A reply already in hand but not yet taken by the routine must not land on a released tile,
    // so the routine goes with its request.
    if (routine_running(thumbnail_routine))
        stop_routines(thumbnail_routine);
    release_request();
}

void ImageSelect::StopAll()
{
    stop_routines(thumbnail_routine);
    release_request();
}

void ImageSelect::resimindirmeyiDurdur() { StopAll(); }

void ImageSelect::on_tap(Vec2)
{
    if (!Manager)
        return;
    // Handles to the tile and the viewer let the code test, after the controller calls below, that
    // both still exist before using them again.
    Handle<ImageSelect> self(this);
    ThisImage = object().get<ImageView>();
    if (!SelecetZoomImage)
        SelecetZoomImage = Manager->SelecetZoomImage;
    ResimOlay* viewer = nullptr;
    if (SelecetZoomImage) {
        SelecetZoomImage->texture = ThisImage ? ThisImage->texture : nullptr;
        viewer = SelecetZoomImage->object().get<ResimOlay>();
    }
    Handle<ResimOlay> viewer_handle(viewer);
    if (viewer)
        viewer->MevcutResimSiraNO = SiraNO;
    // The selection has to be set before DetayGelsin, because the reply is shown only if this tile
    // is still the selected one.
    Manager->SeciliResim = this;
    Manager->ResimBegenildimiKontrol();
    Manager->ResimOlayaEtkiEt(SiraNO);
    if (SelectedMenu)
        SelectedMenu->show();
    if (!self || !Manager)
        return;
    Manager->EylemleriGoster();
    DetayGelsin();
    if (viewer_handle)
        viewer_handle->OrjinalResimGelsin();
}

// Selects the tile as a tap does, but neither hands a picture to the viewer nor asks for details;
// TetikleVerTikla schedules the details itself.
void ImageSelect::ResmeTikla()
{
    if (!Manager)
        return;
    Manager->SeciliResim = this;
    Manager->ResimBegenildimiKontrol();
    if (SelectedMenu)
        SelectedMenu->show();
    if (Manager)
        Manager->EylemleriGoster();
}

void ImageSelect::DetayGelsin()
{
    if (active())
        restart_routine(details_routine, DetaylariOlustur());
}

Routine ImageSelect::DetaylariOlustur()
{
    if (!engine().find_service<net::WebClient>() || !engine().find_service<Settings>())
        co_return;
    std::string word = Manager ? Manager->UygulamaAdim : std::string();
    std::string table = ScriptRequest::table_for_scene(word, scene().name());
    net::WebRequestRef reply
        = ScriptRequest(protocol::scripts::details, table).field("ID", std::int64_t { ImageNO }).send(engine());
    co_await wait_for(reply);

    if (reply->network_error() && Manager)
        Manager->NetKonturolEt();
    auto pieces = ScriptRequest::split_reply(reply->text());
    // The viewer shows the selected picture only: a reply for a tile the user has paged away
    // from updates that tile and nothing on screen.
    bool selected = Manager && Manager->SeciliResim.get() == this;
    if (pieces.size() >= 4) {
        // The count is parsed before a field is written: pieces 12, x, y, z store all four, while
        // a count that is no number changes nothing.
        auto likes = ScriptRequest::parse_int32(pieces[0]);
        if (!likes)
            co_return;
        BegeniSayisi = *likes;
        _KeyA = pieces[1];
        _KeyB = pieces[2];
        _KeyC = pieces[3];
        if (selected) {
            DetayVerileriISLE();
            if (BegeniButton)
                BegeniButton->usable = true;
        }
    } else if (selected && BegeniButton) {
        // Fewer than four pieces means the reply brought no details, so the button is turned off
        // for the selected picture.
        BegeniButton->usable = false;
    }
}

void ImageSelect::DetayVerileriISLE()
{
    if (Manager)
        Manager->DetaylariOlustur(_KeyA, _KeyB, _KeyC, BegeniSayisi);
}

void ImageSelect::TetikleVerTikla()
{
    Tetiklen();
    // The tap at 0.2 s comes before the details at 0.3 s, so the tile is already selected when the
    // reply is checked.
    call_later("ResmeTikla", tap_delay_seconds, [this] { ResmeTikla(); });
    call_later("DetayGelsin", details_delay_seconds, [this] { DetayGelsin(); });
}

Object& make_tile_cell(Object& parent)
{
    Object& cell = parent.add_child("Cell");
    // MenuGecis::TiklaGelsin counts only objects with a hit area or a trigger area, so the cell
    // needs this to be found there.
    cell.add<HitArea>();
    cell.set_scale(0);
    return cell;
}

}
