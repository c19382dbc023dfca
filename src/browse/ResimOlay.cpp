// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "browse/ResimOlay.h"
#include "app/GameManager.h"

#include "browse/ImageSelect.h"
#include "usecases/CacheUse.h"
#include "platform/core/Log.h"
#include "usecases/Settings.h"
#include "platform/net/Address.h"
#include "protocol/SizedPicture.h"
#include "platform/engine/Engine.h"
#include "platform/engine/PictureFit.h"
#include "platform/engine/PointerTrigger.h"
#include "platform/engine/Scene.h"
#include "platform/engine/TriggerArea.h"
#include "platform/engine/Triggers.h"
#include "platform/net/WebClient.h"
#include "platform/services/DesktopDisplay.h"
#include "platform/store/PrefsStore.h"
#include "platform/text/Culture.h"
#include "platform/text/IcuLocale.h"

#include <unicode/numberformatter.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace lumora {

using namespace engine;

namespace {

constexpr char const* count_key = "ToplamIlerleme";

void set_shown(Handle<ImageView> const& view, bool shown)
{
    if (view)
        view->object().set_shown(shown);
}

void set_texture(Handle<ImageView> const& view, gfx::TextureRef const& texture)
{
    if (view)
        view->texture = texture;
}

gfx::TextureRef shown_texture(ImageSelect const& tile)
{
    auto* view = tile.object().get<ImageView>();
    // A tile without a picture view gives a null texture, which clears the view it is passed to.
    return view ? view->texture : nullptr;
}

// Places a transition view by anchors, so the slide is a fraction of the panel whatever its size.
void place(Handle<ImageView> const& view, float left)
{
    if (!view)
        return;
    // Both anchors move together, so the view keeps the panel's width: left = -0.25 spans -0.25 to
    // 0.75, a quarter of the panel to the left. The zero offsets make the view fill exactly that
    // span.
    RectSpec& r = view->object().layout;
    r.anchor_min = { left, 0 };
    r.anchor_max = { left + 1, 1 };
    r.offset_min = { 0, 0 };
    r.offset_max = { 0, 0 };
}

float ease(float t)
{
    // The curve starts and ends with no speed: 0.25 gives 0.0625 * 2.5 = 0.156, and 0.5 gives 0.5.
    // Outside 0 to 1 it would turn back, hence the clamp.
    t = std::clamp(t, 0.f, 1.f);
    return t * t * (3 - 2 * t);
}

}

std::string ResimOlay::percent_text(float percent)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = text::icu_locale(text::current_culture().casing);
    // Seven digits hide the rounding noise of a float, so one activity, 1 / 500 * 100, reads as
    // 0.2 and not 0.200000003.
    icu::UnicodeString formatted = icu::number::NumberFormatter::withLocale(locale)
                                       .precision(icu::number::Precision::maxSignificantDigits(7))
                                       .grouping(UNUM_GROUPING_OFF)
                                       .formatDouble(static_cast<double>(percent), status)
                                       .toString(status);
    std::string out = "%";
    if (U_FAILURE(status)) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.7g", static_cast<double>(percent));
        return out + buffer;
    }
    // toUTF8String() appends, so the percent sign already in the string stays in front.
    formatted.toUTF8String(out);
    return out;
}

std::optional<std::string> ResimOlay::level_name(float p)
{
    // Counts move the percentage in steps of 0.2, so values between the bands do occur: 97
    // activities give 19.4, which has no name, and 100 give 20, "Experienced".
    if (p <= 19)
        return "Beginner";
    if (p >= 20 && p <= 39)
        return "Experienced";
    if (p >= 40 && p <= 59)
        return "Medium";
    if (p >= 60 && p <= 79)
        return "Expert";
    if (p >= 80)
        return "Best";
    return std::nullopt;
}

ImageSelect* ResimOlay::tile_at(ObjectList const& list, std::int32_t position) const
{
    // Through the controller: a grid that holds cells only for the rows in view sets one up here.
    if (Manager)
        return Manager->TileAt(list, position);
    if (position < 0 || static_cast<std::size_t>(position) >= list.size())
        return nullptr;
    Object* object = list[static_cast<std::size_t>(position)].get();
    return object ? object->get<ImageSelect>() : nullptr;
}

void ResimOlay::on_load()
{
    // The stored total is read here, before the first show adds to it.
    HareketET = true;
    GeriButtonbool = true;
    // A panel assigned beforehand is kept; the controller's is only the fallback.
    if (!SetWalLObje && Manager)
        SetWalLObje = Manager->wallpaperUI;
    IlerlemeDurumGuncelemesi();
}

void ResimOlay::on_start()
{
    HareketET = true;
    GeriButtonbool = true;
}

void ResimOlay::count_activity()
{
    // The sum is made in memory and then stored, so the stored total must have been read before.
    // Without a store the method stops here, because the display update would set the count back
    // to 0.
    ToplamIlerleme += 1;
    auto* prefs = engine().find_service<store::PrefsStore>();
    if (!prefs)
        return;
    prefs->set_float(count_key, ToplamIlerleme);
    // The display follows the count it has just stored.
    IlerlemeDurumGuncelemesi();
}

void ResimOlay::on_shown()
{
    if (!Manager)
        return;
    Manager->ResimBegenildimiKontrol();
    // The handle is tested again because the call before it may have ended the controller.
    if (ImageSelect* selected = Manager ? Manager->SeciliResim.get() : nullptr)
        selected->DetayVerileriISLE();
    count_activity();
}

void ResimOlay::let_go_of_pictures()
{
    set_texture(BuImage, nullptr);
    set_texture(BirinciResim, nullptr);
    set_texture(YeniResim, nullptr);
    set_texture(BirinciResimGeri, nullptr);
    set_texture(YeniResimGeri, nullptr);
}

void ResimOlay::on_hidden()
{
    // The scene may be going away with the viewer open; then the controller is already gone.
    if (!Manager)
        return;
    // Nothing shows these pictures any more; the full-size one in particular is let go here
    // (its download stopped with the hiding).
    let_go_of_pictures();
    Manager->OyunAdiDegistirelim(Manager->UygulamaAdim + " Wallpaper");
    if (Manager && Manager->AcikKalacakMenu && Manager->AcikKalacakMenu->name == "Begenilenler")
        Manager->BegenilenResimleriGetir();
}

DragReply ResimOlay::on_drag_begin(Vec2 position)
{
    IlkKonum = position;
    return DragReply::Claim;
}

void ResimOlay::on_drag_end(Vec2 position)
{
    if (HareketET) {
        SonrakKonum = position;
        // Normalizing makes the test one of direction, not length: y within 0.5 means less than 30
        // degrees from horizontal. A drag of (-80, 30) becomes about (-0.94, 0.35) and pages
        // forward, while (-30, 80) has y near 0.94 and turns nothing.
        currentSwipe = (SonrakKonum - IlkKonum).normalized();
        bool horizontal = currentSwipe.y > -0.5f && currentSwipe.y < 0.5f;
        if (horizontal && currentSwipe.x < 0)
            forward();
        else if (horizontal && currentSwipe.x > 0)
            backward();
    }
    // A finished drag counts even if it turned no page; turn_page() in contrast counts nothing
    // while a turn is under way.
    count_activity();
}

void ResimOlay::turn_page(bool next)
{
    if (!HareketET)
        return;
    if (next)
        forward();
    else
        backward();
    count_activity();
}

bool ResimOlay::on_wheel(Vec2 amount)
{
    // One notch of a wheel is 1; a turn needs a whole one, and a turn under way takes no more.
    m_wheel += std::abs(amount.y) >= std::abs(amount.x) ? amount.y : -amount.x;
    if (std::abs(m_wheel) < 1)
        return true;
    bool next = m_wheel < 0;
    // The rest is dropped, so one event turns at most one page: steps of -0.4 reach -1.2 at the
    // third, go to the next picture and start again from 0.
    m_wheel = 0;
    turn_page(next);
    return true;
}

void ResimOlay::select(ImageSelect& tile)
{
    // Manager is not tested here; both callers have already reached the selected tile through it.
    // The selection is set first, so the tile's calls below find it as the selected one.
    Manager->SeciliResim = &tile;
    if (tile.BilgilerVerildi) {
        // ResmeTikla() may end the tile, so the second call goes through a handle that notices
        // this.
        Handle<ImageSelect> alive(&tile);
        tile.ResmeTikla();
        if (alive)
            alive->DetayGelsin();
    } else {
        // A tile not yet triggered does its work in delayed calls, which transition_seconds is
        // long enough to cover.
        tile.TetikleVerTikla();
    }
}

void ResimOlay::prefetch(ImageSelect& tile)
{
    if (tile.BilgilerVerildi)
        tile.KaydirmaHafizaDeneme();
    else
        tile.Tetiklen();
}

// A tile the viewer paged past (two pages back) lets its thumbnail go unless its grid's trigger
// zone holds it, as the zone lets go of a tile that leaves it: walking a thousand pictures otherwise
// keeps a thousand thumbnails and their uploads. Paging back fetches it again one page ahead.
void ResimOlay::let_go_behind(ObjectList const& list, std::int32_t position)
{
    ImageSelect* tile = tile_at(list, position);
    if (!tile)
        return;
    Object& cell = tile->object();
    auto* hit = cell.get<HitArea>();
    if (hit && scene().triggers().inside_any(*hit))
        return;
    tile->Dispose();
    if (auto* view = cell.get<ImageView>())
        view->enabled = false;
}

void ResimOlay::forward()
{
    if (SetWalLObje)
        SetWalLObje->hide();
    ImageSelect* selected = Manager ? Manager->SeciliResim.get() : nullptr;
    if (!selected)
        return;
    MevcutResimSiraNO = selected->SiraNO;
    ObjectList const& list = selected->liste();
    ImageSelect* next = tile_at(list, MevcutResimSiraNO + 1);
    if (!next)
        return;
    ++MevcutResimSiraNO;
    set_shown(BirinciResim, false);
    set_shown(YeniResim, false);
    set_shown(BirinciResimGeri, true);
    set_shown(YeniResimGeri, true);
    select(*next);
    if (ImageSelect* after = tile_at(list, MevcutResimSiraNO + 1))
        prefetch(*after);
    let_go_behind(list, MevcutResimSiraNO - 2);
    start_transition(forward_state);
}

void ResimOlay::backward()
{
    if (SetWalLObje)
        SetWalLObje->hide();
    log_line("Saga");
    ImageSelect* selected = Manager ? Manager->SeciliResim.get() : nullptr;
    if (!selected)
        return;
    MevcutResimSiraNO = selected->SiraNO;
    ObjectList const& list = selected->liste();
    if (MevcutResimSiraNO - 1 < 0)
        return;
    ImageSelect* previous = tile_at(list, MevcutResimSiraNO - 1);
    if (!previous)
        return;
    --MevcutResimSiraNO;
    set_shown(BirinciResimGeri, false);
    set_shown(YeniResimGeri, false);
    set_shown(BirinciResim, true);
    set_shown(YeniResim, true);
    select(*previous);
    let_go_behind(list, MevcutResimSiraNO + 2);
    // The first picture of a grid is never fetched ahead.
    if (MevcutResimSiraNO - 1 >= 1) {
        if (ImageSelect* before = tile_at(list, MevcutResimSiraNO - 1))
            prefetch(*before);
    }
    start_transition(backward_state);
}

void ResimOlay::set_controls_usable(bool usable)
{
    for (auto const* button : { &GeriButton, &KeyAButton, &KeyBButton, &KeyCButton }) {
        if (*button)
            (*button)->usable = usable;
    }
    // The three key buttons may also carry a pointer trigger, which is switched along with them;
    // GeriButton is left out of this step.
    for (auto const* button : { &KeyAButton, &KeyBButton, &KeyCButton }) {
        if (!*button)
            continue;
        if (auto* trigger = (*button)->object().get<PointerTrigger>())
            trigger->enabled = usable;
    }
}

void ResimOlay::start_transition(char const* state)
{
    // From here until GecikmeliKapat() neither a drag nor turn_page() can turn a page, so the
    // selection stays put during the slide.
    HareketET = false;
    if (GecisPerde)
        GecisPerde->show();
    if (Animat)
        Animat->play(state);
    set_controls_usable(false);
    GeriButtonbool = false;
}

void ResimOlay::GecikmeliKapat()
{
    set_shown(BirinciResim, false);
    set_shown(YeniResim, false);
    set_shown(BirinciResimGeri, false);
    set_shown(YeniResimGeri, false);
    if (GecisPerde)
        GecisPerde->hide();
    // The views get their textures for the next turn before HareketET allows one.
    OrjinalResimGelsin();
    HareketET = true;
    set_controls_usable(true);
    GeriButtonbool = true;
}

void ResimOlay::OrjinalResimGelsin()
{
    // The neighbours below are looked up from MevcutResimSiraNO, which must already be the
    // position of this tile.
    ImageSelect* selected = Manager ? Manager->SeciliResim.get() : nullptr;
    if (!selected)
        return;
    // Showing the thumbnail here also lets go of the full-size picture of the page before.
    gfx::TextureRef current = shown_texture(*selected);
    set_texture(BuImage, current);
    set_texture(BirinciResim, current);
    set_texture(BirinciResimGeri, current);
    ObjectList const& list = selected->liste();
    // At an end of the grid the missing neighbour's view keeps its old texture; it stays unseen,
    // as no turn starts in that direction.
    if (ImageSelect* next = tile_at(list, MevcutResimSiraNO + 1))
        set_texture(YeniResimGeri, shown_texture(*next));
    if (ImageSelect* previous = tile_at(list, MevcutResimSiraNO - 1))
        set_texture(YeniResim, shown_texture(*previous));
    // A hidden viewer starts no download, since on_hidden() has already emptied the views and the
    // arriving picture would be held again.
    if (active())
        restart_routine("BuyukboyResmiIndir", BuyukboyResmiIndir());
}

void ResimOlay::YandakiResimleriCek()
{
    // Fills the views as the end of a slide does, but without hiding views or switching controls.
    OrjinalResimGelsin();
    HareketET = true;
}

Routine ResimOlay::BuyukboyResmiIndir()
{
    ImageSelect* selected = Manager ? Manager->SeciliResim.get() : nullptr;
    auto* web = engine().find_service<net::WebClient>();
    if (!selected || !web)
        co_return;
    // The picture at the pixels the viewer shows it at, in the set's shape; where the server has
    // no such picture, the set's full-size one, decoded for the screen it is shown on, never larger.
    net::WebRequestRef request;
    if (std::string address = viewer_address(*selected); !address.empty()) {
        request = web->get_texture_cached(address, gfx::Fit {}, CacheUse::pictures);
        co_await wait_for(request);
        if (request->error() == net::WebError::Aborted)
            co_return;
        // A server without that size (or without originals): the set's own picture.
        if (request->error() != net::WebError::None || !request->texture())
            request.reset();
    }
    if (!request) {
        auto* display = engine().find_service<services::DesktopDisplay>();
        auto const screen = display ? display->size() : std::nullopt;
        gfx::Fit const fit
            = engine::screen_fit(screen ? screen->width : 0, screen ? screen->height : 0, engine().screen_size());
        request = web->get_texture_cached(selected->BuyukBoyURl, fit, CacheUse::pictures);
        co_await wait_for(request);
    }
    // A failed download keeps the thumbnail on screen; in place of the loading picture it shows
    // the quiet could-not-load one. Without a connection the probe shows the no-connection panel.
    if (request->error() != net::WebError::None || !request->texture()) {
        if (request->error() == net::WebError::Aborted || !Manager)
            co_return;
        if (BuImage && Manager->IsLoadingPicture(BuImage->texture))
            set_texture(BuImage, Manager->CouldNotLoadPicture());
        if (request->network_error())
            Manager->NetKonturolEt();
        co_return;
    }
    set_texture(BuImage, request->texture());
}

std::string ResimOlay::viewer_address(ImageSelect const& selected) const
{
    if (!BuImage || !Manager)
        return {};
    auto* display = engine().find_service<services::DesktopDisplay>();
    float const density = display ? display->density() : 1.f;
    engine::Rect const rect = BuImage->object().rect();
    float const box_w = rect.w * density, box_h = rect.h * density;
    // The set's shape: what the thumbnail on show has, else the layout's.
    double aspect = 0;
    if (gfx::TextureRef const& shown = BuImage->texture;
        shown && shown->height() > 0 && !Manager->IsLoadingPicture(shown))
        aspect = static_cast<double>(shown->width()) / shown->height();
    else
        aspect = protocol::layout_of_scene(scene().name()) == protocol::Layout::Phone ? 720.0 / 1280 : 1280.0 / 800;
    if (box_w < 1 || box_h < 1)
        return {};
    // The largest size of that shape inside the view's pixels.
    double w = box_w, h = w / aspect;
    if (h > box_h) {
        h = box_h;
        w = h * aspect;
    }
    protocol::PixelSize const size { std::max(1, static_cast<int>(std::lround(w))),
                                     std::max(1, static_cast<int>(std::lround(h))) };
    if (!protocol::SizedPicturePath::within_bounds(size))
        return {};
    return net::join_address(engine().service<Settings>().server,
                             protocol::SizedPicturePath::address(Manager->UygulamaAdim, size, selected.ImageNO));
}

void ResimOlay::IlerlemeDurumGuncelemesi()
{
    auto* prefs = engine().find_service<store::PrefsStore>();
    ToplamIlerleme = prefs ? prefs->get_float(count_key, 0) : 0;
    if (SliderImage)
        SliderImage->fill = std::clamp(ToplamIlerleme / full_count, 0.f, 1.f);
    // Only the bar is limited: 250 activities give a half-filled bar, 50 percent and "Medium",
    // while 600 give a full bar and 120 percent.
    float percent = ToplamIlerleme / full_count * 100.0f;
    if (IlerlemeText)
        IlerlemeText->text = percent_text(percent);
    if (ZekaText) {
        // Between two bands the label keeps the text it had.
        if (auto level = level_name(percent))
            ZekaText->text = *level;
    }
}

void AnimayonBitti(Animator& animator, std::string const& state)
{
    // Other states must not end a turn, as that would hide the views and enable the controls too
    // early.
    if (state != ResimOlay::forward_state && state != ResimOlay::backward_state)
        return;
    Object* picture = animator.object().first_child();
    if (auto* viewer = picture ? picture->get<ResimOlay>() : nullptr)
        viewer->GecikmeliKapat();
}

void pose_transition(ResimOlay& viewer, std::string const& state, float progress)
{
    // Both views move by the same t, so their edges always meet: at 0.5 the leaving picture spans
    // -0.5 to 0.5 and the arriving one 0.5 to 1.5.
    float t = ease(progress);
    if (state == ResimOlay::forward_state) {
        // The shown picture leaves to the left, the next one comes in from the right.
        place(viewer.BirinciResimGeri, -t);
        place(viewer.YeniResimGeri, 1 - t);
    } else {
        // The shown picture leaves to the right, the previous one comes in from the left.
        place(viewer.BirinciResim, t);
        place(viewer.YeniResim, t - 1);
    }
}

}
