// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "catalog/VeritabaniManager.h"

#include "catalog/OfflineBrowsing.h"

#include "app/GameManager.h"
#include "usecases/CatalogSource.h"
#include "platform/core/BackgroundJob.h"
#include "platform/core/Log.h"
#include "usecases/Settings.h"
#include "platform/engine/Engine.h"
#include "platform/engine/OpacityGroup.h"
#include "platform/json/Document.h"
#include "platform/net/Address.h"
#include "platform/net/WebClient.h"
#include "platform/store/DiskCache.h"
#include "protocol/CatalogRecords.h"
#include "protocol/PicturePaths.h"

#include <new>

namespace lumora {

VeritabaniManager::VeritabaniManager() = default;
VeritabaniManager::~VeritabaniManager() = default;

void VeritabaniManager::on_load() { start_routine("SiteVeriGelsin", SiteVeriGelsin()); }

engine::Routine VeritabaniManager::SiteVeriGelsin()
{
    if (!Manager)
        co_return;
    // With a kept catalog the server is asked for the changes since it; the whole catalog when
    // there is none, or when the changes cannot be told or do not add up.
    CatalogFetch fetch(engine().service<net::WebClient>(), engine().service<Settings>().server, Manager->UygulamaAdim,
                       protocol::layout_of_scene(engine().active_scene_name()));
    URl = fetch.address();
    log_line(URl);
    // The home grid is empty until the catalog comes: say that it is on its way.
    if (CatalogLoading)
        CatalogLoading->show();
    std::shared_ptr<CatalogWork> work;
    for (;;) {
        net::WebRequestRef request = fetch.request();
        co_await engine::wait_for(request);
        if (!fetch.take())
            continue;
        // The reply is read whatever the request's state: the connectivity probe reports failures.
        // The reading (and the changes' applying) runs on a worker thread: a large catalog never
        // holds up the frames.
        work = work_for_next_reading();
        work->text = std::move(fetch.reply().text);
        work->changes = fetch.reply().changes; // a few records: copied, kept by the fetch for keep()
        BackgroundJob job([work] { work->read(); });
        co_await engine::wait_until([&job] { return job.done(); });
        m_work_free = true;
        if (work->changes && !work->out_of_memory && !work->brought_up_to_date) {
            fetch.ask_for_whole_catalog("the changes do not add up (" + work->problem + ")");
            continue;
        }
        break;
    }
    if (CatalogLoading)
        CatalogLoading->hide();
    CatalogReply const& reply = fetch.reply();
    // Without a connection nothing else would say so: the probe shows the no-connection panel.
    // With a kept catalog in its place the pictures it names are browsed as saved ones.
    if (reply.network_error() && Manager && !reply.kept_copy_stands_in)
        Manager->NetKonturolEt();

    if (work->changes && work->brought_up_to_date)
        fetch.keep(work->text);
    SiteGelenVeri = std::move(work->text);
    if (work->out_of_memory) {
        log_line("Catalog " + URl + " gave no pictures: out of memory while reading it");
        co_return;
    }
    m_reading = work->reading;
    std::swap(m_read, work->records);
    if (m_reading.outcome != protocol::CatalogReader::Outcome::Read) {
        m_read.clear();
        // A reply that is no catalog is not kept for the next start; a kept copy that turns out to
        // be none is asked for again from the server.
        auto* cache = engine().find_service<store::DiskCache>();
        if (cache)
            cache->remove(URl);
        if (cache && reply.from_cache) {
            log_line("Catalog " + URl + ": the kept copy is no catalog; asking the server");
            start_routine("SiteVeriGelsin", SiteVeriGelsin());
            co_return;
        }
        auto problem = catalog_problem(reply, m_reading);
        log_line("Catalog " + URl + " gave no pictures: " + (problem ? describe(*problem) : std::string()));
        co_return;
    }
    TekseferListele = true;
    VerileriOku();
    if (reply.kept_copy_stands_in) {
        if (OfflineBrowsing* offline = OfflineBrowsing::of(scene()))
            offline->show_kept_catalog(reply.network_error(), reply.error_text);
    }
}

// The last reading's state once its worker was seen done; a fresh one when a reading was left
// running (its routine stopped), as that worker may still use the old one.
std::shared_ptr<VeritabaniManager::CatalogWork> VeritabaniManager::work_for_next_reading()
{
    if (!m_work_free)
        m_work = std::make_shared<CatalogWork>();
    m_work->out_of_memory = false;
    m_work_free = false;
    return m_work;
}

// A catalog that needs more memory than there is fails alone: the app goes on without it.
void VeritabaniManager::CatalogWork::read()
{
    try {
        brought_up_to_date = false;
        if (changes) {
            auto brought = bring_up_to_date(text, records, *changes, reader);
            brought_up_to_date = brought.ok();
            problem = brought ? std::string() : protocol::describe(brought.error());
            reading = {};
            return;
        }
        reading = reader.read(text, records);
    } catch (std::bad_alloc const&) {
        records.clear();
        records.shrink_to_fit();
        std::string().swap(text);
        out_of_memory = true;
    }
}

void VeritabaniManager::VerileriOku()
{
    if (!Manager)
        return;
    GameManager& manager = *Manager;
    // The records of the last reading (before a bad element, if there was one).
    std::swap(manager.Orjinaldata, m_read);
    m_read.clear();
    for (auto const& [index, problem] : m_reading.skipped)
        log_line("Catalog " + URl + ": element " + std::to_string(index) + " " + protocol::describe(problem)
                 + "; skipped");
    if (m_reading.stopped) {
        // The records before a bad element stay; nothing is built from a catalog cut short.
        log_line("Catalog " + URl + ": element " + std::to_string(m_reading.stopped_at) + " "
                 + protocol::describe(m_reading.problem) + "; reading stopped after "
                 + std::to_string(manager.Orjinaldata.size()) + " pictures");
        m_reading = {};
        return;
    }
    m_reading = {};
    if (manager.Orjinaldata.empty())
        log_line("Catalog " + URl + " gave no pictures: the catalog is empty");
    manager.OrjinaldataIndex.rebuild(manager.Orjinaldata);
    // Fixed order: the grid before the keyword index, the count last.
    manager.ResimleriVer();
    KeyleriParcala();
    manager.sayim = static_cast<std::int32_t>(manager.Orjinaldata.size());
    // A picture section entered before the catalog came (by the user, or by a retry's reload that
    // comes back to it) had nothing to show: it is filled now.
    std::string const shown = manager.AcikKalacakMenu ? manager.AcikKalacakMenu->name : std::string();
    if (shown == "Popular")
        manager.ButtonPopilerResimleriVer();
    else if (shown == "Random")
        manager.ButtonRasgeleResimleriVer();
    else if (shown == "Begenilenler")
        manager.BegenilenResimleriGetir();
}

// The keyword index switches taps on the category button's label off while it first fills the
// suggestions (through an OpacityGroup on the label's object); this switches them back on.
void VeritabaniManager::GecKapat()
{
    if (!Manager || !Manager->KatagoriButton)
        return;
    if (auto* group = Manager->KatagoriButton->object().get<engine::OpacityGroup>())
        group->receives_taps = true;
}

}
