// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "catalog/FavouritesWatch.h"

#include "app/GameManager.h"
#include "catalog/PinFavourites.h"
#include "usecases/FavouritesFile.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "platform/store/Folders.h"
#include "platform/store/PendingWrites.h"

namespace lumora {

// Polls the favourites file once a frame and folds outside changes into the hub's list. `on_disk`
// is the common base of that merge: what differs between it and the file came from elsewhere, what
// differs between it and the hub is this scene's own. Whoever writes the file for this scene
// therefore has to keep `on_disk` in step.
FavouritesWatch* FavouritesWatch::of(engine::Object& object) { return object.get<FavouritesWatch>(); }

void FavouritesWatch::watch(std::filesystem::path const& file) { m_watch = store::FileWatch(file); }

void FavouritesWatch::on_frame()
{
    if (m_watch.changed())
        read_again();
}

void FavouritesWatch::read_again()
{
    GameManager* m = manager.get();
    char const* name = m ? m->favourites_file() : nullptr;
    auto* folders = engine().find_service<store::Folders>();
    if (!name || !folders)
        return;
    std::filesystem::path const file = folders->data / name;
    // While the disk refuses our writes, the file is older than what we hold.
    if (auto* pending = engine().find_service<store::PendingWrites>(); pending && pending->kept(file))
        return;
    auto read = FavouritesFile::read(file);
    // A file that cannot be read counts as an empty list.
    std::vector<std::int32_t> disk = read ? std::move(read->ids) : std::vector<std::int32_t> {};
    // The watch can fire with the same identifiers in the file, as after this scene's own write;
    // there is nothing to merge then.
    if (disk == on_disk)
        return;
    std::vector<std::int32_t> merged = disk;
    FavouritesFile::merge(merged, on_disk, m->Orjinaldatabase.ids());
    // Moves the base forward only after the merge has used the old one, and before the early
    // return below, so the same change is not merged twice.
    on_disk = std::move(disk);
    if (merged == m->Orjinaldatabase.ids())
        return;
    m->Orjinaldatabase.assign(std::move(merged));
    log_line("Favourites file " + file.string() + " changed; " + std::to_string(m->Orjinaldatabase.size())
             + " favourites now");
    m->show_favourites_changed();
    pin_favourites(*m);
}

}
