// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// A picture on each monitor, matched to its shape: the desktop names its monitors, each monitor's
// picture is fetched at its own pixels, and where the server has none the phone and the tablet
// picture of the open identifier are fetched as the monitors need them (through the disk cache, as
// the viewer fetches its full-size picture) and cut to each monitor. They are encoded off the UI
// thread and handed to the wallpaper service together. The wallpaper panel offers it only while the
// desktop has more than one monitor.
#include "actions/EachMonitorChoice.h"

#include "actions/ForScreen.h"
#include "actions/PictureActions.h"
#include "usecases/MonitorPictureMaking.h"
#include "usecases/MonitorPictures.h"
#include "usecases/PictureFetch.h"
#include "usecases/PinGroups.h"
#include "usecases/ScreenPictures.h"
#include "app/GameManager.h"
#include "browse/ImageSelect.h"
#include "platform/core/BackgroundJob.h"
#include "platform/core/Log.h"
#include "usecases/Settings.h"
#include "platform/engine/Engine.h"
#include "platform/gfx/RenderTargets.h"
#include "platform/net/WebClient.h"
#include "platform/services/gallery/GalleryService.h"
#include "platform/services/overlays/NoticeBoard.h"
#include "platform/services/wallpaper/WallpaperService.h"
#include "platform/store/DiskCache.h"

#include <memory>
#include <optional>

namespace lumora {

namespace {

constexpr char const* refused_text = "Could not set a picture on each monitor";

using MonitorsAnswer = Result<std::vector<services::Monitor>, services::MonitorsError>;

// Made outside the routine on purpose: GCC 12 destroys a closure that is built inside a co_await
// expression twice, which released the shared answer one time too many.
engine::WaitUntil until_answered(std::shared_ptr<std::optional<MonitorsAnswer>> const& answer)
{
    return engine::wait_until([answer] { return answer->has_value(); });
}

engine::WaitUntil until_done(BackgroundJob const& job)
{
    return engine::wait_until([&job] { return job.done(); });
}

}

EachMonitorChoice* EachMonitorChoice::of(GameManager const& manager)
{
    return manager.object().get<EachMonitorChoice>();
}

void EachMonitorChoice::ask_for_monitors()
{
    if (!button)
        return;
    // Hidden until this opening's answer says otherwise: the monitors may have changed since the
    // panel was last open, and an answer to an earlier opening is not taken.
    button->hide();
    auto* wallpaper = engine().find_service<services::WallpaperService>();
    if (!wallpaper)
        return;
    std::uint64_t const asked = ++m_asked;
    wallpaper->query_monitors([self = engine::Handle<EachMonitorChoice>(this), asked](MonitorsAnswer answer) {
        EachMonitorChoice* choice = self.get();
        if (!choice || asked != choice->m_asked || !choice->button)
            return;
        choice->button->set_shown(answer.ok() && answer->size() > 1);
    });
}

void EachMonitorChoice::choose()
{
    GameManager* m = manager.get();
    if (!m)
        return;
    // The panel closes after every action, so the notice that reports it is seen.
    if (m->wallpaperUI)
        m->wallpaperUI->hide();
    if (storage_permission_granted(engine()))
        start_routine("EachMonitorWallpaper", set_each_monitor());
    m->ShowSpinnerProgressDialog("Each Monitor");
}

void EachMonitorChoice::refused(std::string const& why)
{
    log_line(std::string(refused_text) + ": " + why);
    auto* notices = engine().find_service<services::NoticeBoard>();
    if (!notices)
        return;
    // One picture on every monitor still works where a picture per monitor does not.
    services::NoticeAction one_picture;
    one_picture.label = "Home Screen";
    one_picture.run = [m = manager] {
        if (GameManager* hub = m.get())
            hub->OnSetWallpaperFromTexture();
    };
    notices->show(std::string(refused_text) + ": " + why, std::move(one_picture));
}

engine::Routine EachMonitorChoice::set_each_monitor()
{
    co_await engine::end_of_frame();
    GameManager* m = manager.get();
    if (!m)
        co_return;
    gfx::TextureRef open = action_picture(*m, m->SelecetZoomImage.get(), refused_text);
    ImageSelect* tile = m->SeciliResim.get();
    if (!open || !tile)
        co_return;
    std::int32_t const id = tile->ImageNO;
    std::string const collection = m->UygulamaAdim;
    auto answer = engine().service<services::GalleryService>().save_image(
        open, engine().service<Settings>().product_name, gallery_file_name(engine(), ".png"));
    log_line(std::string("İzin durumu: ") + services::to_string(answer));

    // The monitors as they are now, not as they were when the panel opened.
    auto& wallpaper = engine().service<services::WallpaperService>();
    auto monitors = std::make_shared<std::optional<MonitorsAnswer>>();
    wallpaper.query_monitors([monitors](MonitorsAnswer a) { *monitors = std::move(a); });
    if (!*monitors)
        co_await until_answered(monitors);
    if (!(*monitors)->ok()) {
        refused(describe((*monitors)->error()));
        co_return;
    }
    if ((*monitors)->value().size() < 2) {
        refused("only one monitor is connected now");
        co_return;
    }

    // Each monitor's own pixels from the server; the set pictures, cut to shape, for those the
    // server has no picture for.
    std::vector<services::Monitor> const& all = (*monitors)->value();
    std::vector<net::WebRequestRef> sized;
    for (services::Monitor const& monitor : all)
        sized.push_back(fetch_for_screen(engine(), collection, id, { monitor.width, monitor.height }));
    std::vector<services::Monitor> unsized;
    std::vector<std::string> addresses;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (!sized[i])
            continue;
        if (!sized[i]->done())
            co_await engine::wait_for(sized[i]);
        if (sized[i]->error() == net::WebError::None && sized[i]->texture()) {
            addresses.push_back(sized[i]->url());
            continue;
        }
        log_line("Each monitor: no " + std::to_string(all[i].width) + "x" + std::to_string(all[i].height) + " picture "
                 + std::to_string(id) + " for " + all[i].name + " ("
                 + (sized[i]->error_text().empty() ? "no picture" : sized[i]->error_text()) + ")");
        sized[i].reset();
    }
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (!sized[i])
            unsized.push_back(all[i]);
    }

    auto plan = std::make_shared<MonitorPictures>(unsized);
    MonitorFetch fetch(*plan, engine().find_service<net::WebClient>(), engine().service<Settings>().server, collection,
                       id);
    while (auto request = fetch.next()) {
        co_await engine::wait_for(request);
        fetch.finished(*request, engine().service<gfx::RenderTargets>());
    }

    addresses.insert(addresses.end(), fetch.addresses().begin(), fetch.addresses().end());

    // Cut, sized and encoded on a thread of their own: a 4K picture takes longer than a frame.
    auto made = std::make_shared<MonitorPictureMaking>();
    for (std::size_t i = 0; i < all.size(); ++i)
        made->sized.push_back(sized[i] ? sized[i]->texture() : nullptr);
    made->monitors = all;
    made->plan = plan;
    BackgroundJob job([made] { made->make(); });
    co_await until_done(job);
    if (made->refused) {
        refused(describe(*made->refused));
        co_return;
    }
    std::vector<services::MonitorPicture> pictures;
    for (auto& picture : made->pictures) {
        log_line("Each monitor: " + picture.monitor.name + " " + std::to_string(picture.monitor.width) + "x"
                 + std::to_string(picture.monitor.height) + " picture " + std::to_string(id));
        pictures.push_back(std::move(picture));
    }
    if (pictures.empty()) {
        refused("the desktop named no monitor with a size");
        co_return;
    }
    if (GameManager* hub = manager.get())
        hub->wallpaperTexture = pictures.front().picture;
    wallpaper.set_each_monitor(std::move(pictures), made->note, {});
    // The pictures on the monitors stay in the disk cache while they are the wallpaper.
    if (auto* cache = engine().find_service<store::DiskCache>())
        pin(*cache, PinGroup::WallpaperHome, addresses);
}

}
