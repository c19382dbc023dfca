// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The controller's start-up: layout, identity word, title, UI variant, and the favourites file of
// the layout (seeded from the app's resource on the first run).
#include "app/GameManager.h"
#include "usecases/Identity.h"

#include "actions/Sesler.h"
#include "usecases/FavouritesFile.h"
#include "usecases/FavouritesTransfer.h"
#include "catalog/FavouritesWatch.h"
#include "catalog/PinFavourites.h"
#include "usecases/ScriptRequest.h"
#include "platform/core/Log.h"
#include "usecases/Settings.h"
#include "platform/engine/AppFocus.h"
#include "platform/engine/Engine.h"
#include "platform/json/Document.h"
#include "platform/json/WriteValue.h"
#include "platform/store/Files.h"
#include "platform/store/Folders.h"
#include "platform/store/PendingWrites.h"
#include "platform/store/PrefsStore.h"
#include "platform/store/Resources.h"

#include <filesystem>

namespace lumora {

namespace {

constexpr char const* seeded_key = "OrjinalVeri";
constexpr char const* phone_favourites = favourites_file_name(protocol::Layout::Phone);
constexpr char const* tablet_favourites = favourites_file_name(protocol::Layout::Tablet);

// Reads the layout's favourites into Orjinaldatabase (catalog/FavouritesFile.h says how).
void read_favourites(GameManager& m)
{
    char const* name = m.favourites_file();
    if (!name)
        return;
    std::filesystem::path file = m.engine().service<store::Folders>().data / name;
    auto* pending = m.engine().find_service<store::PendingWrites>();
    auto kept = pending ? pending->kept(file) : std::nullopt;
    auto favourites = FavouritesFile::read(file, kept);
    if (!favourites)
        return;
    if (auto* watch = FavouritesWatch::of(m.object()); watch && !kept)
        watch->on_disk = favourites->ids;
    m.itemData = std::move(favourites->document);
    m.Orjinaldatabase.append(favourites->ids);
    pin_favourites(m);
}

// What the favourites file holds now, kept to tell this scene's changes from other processes' ones.
// Read apart from the list in memory, which may be a kept list the disk refused.
void remember_favourites_on_disk(GameManager& m)
{
    char const* name = m.favourites_file();
    if (!name)
        return;
    std::filesystem::path file = m.engine().service<store::Folders>().data / name;
    auto* watch = FavouritesWatch::of(m.object());
    if (!watch)
        return;
    auto* pending = m.engine().find_service<store::PendingWrites>();
    if (pending && pending->kept(file)) {
        auto read = FavouritesFile::read(file);
        watch->on_disk = read ? read->ids : std::vector<std::int32_t> {};
    }
    watch->watch(file);
}

// Whether the layout's favourites file is there already.
bool layout_file_exists(GameManager& m)
{
    char const* name = m.favourites_file();
    std::error_code error;
    return name && std::filesystem::exists(m.engine().service<store::Folders>().data / name, error);
}

// First run: the seed resource, written back by our JSON writer, becomes both favourites files.
// A file that exists already is kept (it may hold a user's favourites from before the store was
// lost). The seed reaches only the files: it is not read into memory on this run.
void seed_favourites(GameManager& m)
{
    auto seed = m.engine().service<store::Resources>().text("Data/Favori");
    if (!seed) {
        log_line(std::string("Favourites seed \"Data/Favori\" could not be read (") + store::to_string(seed.error())
                 + ")");
        return;
    }
    auto document = json::Document::parse(*seed);
    if (!document) {
        log_line(std::string("Favourites seed \"Data/Favori\" is not JSON (") + json::to_string(document.error())
                 + ")");
        return;
    }
    m.itemData = std::make_shared<json::Document>(std::move(*document));
    json::Writer writer;
    json::write_value(writer, m.itemData->root());
    std::string const& content = writer.text();
    bool written = true;
    std::filesystem::path const& data = m.engine().service<store::Folders>().data;
    for (char const* name : { phone_favourites, tablet_favourites }) {
        std::filesystem::path file = data / name;
        std::error_code error;
        if (std::filesystem::exists(file, error) || error)
            continue;
        if (!store::write_file_atomic(file, content)) {
            log_line("Favourites file " + file.string() + " could not be written");
            written = false;
        }
    }
    if (written)
        m.engine().service<store::PrefsStore>().set_int(seeded_key, 1);
}

}

GameManager::GameManager() = default;

char const* GameManager::favourites_file() const
{
    if (!layout)
        return nullptr;
    return *layout == protocol::Layout::Phone ? phone_favourites : tablet_favourites;
}
GameManager::~GameManager() = default;

void GameManager::on_load()
{
    layout = protocol::main_scene_layout(engine().active_scene_name());
    ButtonAndroid();
    MevcutIDNo = 1;
    Link = engine().service<Settings>().link;
    if (layout == protocol::Layout::Phone)
        engine().set_orientation(engine::Orientation::Portrait);
    else if (layout == protocol::Layout::Tablet)
        engine().set_orientation(engine::Orientation::LandscapeLeft);
    UygulamaAdim = identity_word;
    OyunGorunum = layout == protocol::Layout::Phone ? "PhoneFull" : "PhoneYatay";
    OyunAdiDegistirelim(UygulamaAdim + " Wallpaper");
    if (engine().service<store::PrefsStore>().get_int(seeded_key, 0) != 0) {
        read_favourites(*this);
    } else {
        bool const kept = layout_file_exists(*this);
        seed_favourites(*this);
        // A favourites file older than the store (the store was lost, the file was not) holds the
        // user's favourites: they are read like on any later start, or the next rewrite of the
        // file (opening a picture does one) would replace them by an empty list.
        if (kept) {
            read_favourites(*this);
        } else if (char const* name = favourites_file()) {
            // The seed is in the file but not in memory on this run: the file's first rewrite
            // replaces it, as it always did.
            auto seeded = FavouritesFile::read(engine().service<store::Folders>().data / name);
            if (auto* watch = FavouritesWatch::of(object()))
                watch->on_disk = seeded ? seeded->ids : std::vector<std::int32_t> {};
        }
    }
    remember_favourites_on_disk(*this);
    // A change made while another window had the focus is taken in when the focus comes back,
    // whether or not the file watch saw it.
    if (auto* focus = engine().find_service<engine::AppFocus>()) {
        focus->listen(*this, [this](bool focused) {
            if (auto* watch = FavouritesWatch::of(object()); focused && watch)
                watch->read_again();
        });
    }
    SesObjem = object().get<Sesler>();
}

void GameManager::on_start()
{
    MevcutIDNo = 1;
    NetKonturolEt();
}

void GameManager::on_frame() { GeriTusunuDenetle(); }

void GameManager::ButtonAndroid()
{
    for (auto const& o : AndroidListe)
        if (o)
            o->show();
    for (auto const& o : IOSListe)
        if (o)
            o->hide();
}

void GameManager::ButtonIOS()
{
    for (auto const& o : AndroidListe)
        if (o)
            o->hide();
    for (auto const& o : IOSListe)
        if (o)
            o->show();
}

void GameManager::SetIOSWiew()
{
    if (IOSWiewImage && SelecetZoomImage)
        IOSWiewImage->texture = SelecetZoomImage->texture;
}

void GameManager::OyunAdiDegistirelim(std::string const& OyunAdiss)
{
    if (OyunAdiTxt)
        OyunAdiTxt->text = OyunAdiss;
}

}
