// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The random grid: a new selection of the catalog's pictures, drawn without repeats at every entry
// into the section, filled into the fixed pool of cells placed in the scene. The cells' thumbnails
// are then loaded by the section's trigger zone as they come into view.
#include "app/GameManager.h"
#include "browse/ImageSelect.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ImageView.h"
#include "platform/engine/Scene.h"

#include <cstddef>
#include <vector>

namespace lumora {

using namespace engine;

namespace {

// The positions of a list still left, in a Fenwick tree of counts: the r-th left is found, and
// taken out, in a number of steps that grows with the logarithm of the list's length.
class PositionsLeft {
public:
    explicit PositionsLeft(std::size_t count) : m_tree(count + 1, 0)
    {
        for (std::size_t i = 1; i <= count; ++i) {
            m_tree[i] += 1;
            if (std::size_t parent = i + (i & (~i + 1)); parent <= count)
                m_tree[parent] += m_tree[i];
        }
        while (m_top * 2 <= count)
            m_top *= 2;
    }

    // The position of the r-th (from 0) position left, no longer left afterwards.
    std::size_t take(std::size_t r)
    {
        std::size_t const count = m_tree.size() - 1;
        std::size_t at = 0;
        std::size_t rest = r + 1;
        for (std::size_t step = m_top; step > 0; step /= 2) {
            if (at + step <= count && m_tree[at + step] < rest) {
                at += step;
                rest -= m_tree[at];
            }
        }
        for (std::size_t i = at + 1; i <= count; i += i & (~i + 1))
            --m_tree[i];
        return at;
    }

private:
    std::vector<std::size_t> m_tree;
    std::size_t m_top = 1;
};

}

void GameManager::ButtonRasgeleResimleriVer()
{
    if (RasgeleTeksefer)
        return;
    // The zone is shown again once the cells are refilled, so that it reports afresh the cells
    // inside it.
    if (RandomTetikObje)
        RandomTetikObje->hide();
    randomfulliste.clear();
    Anlikrandomliste.clear();
    RasgeleMevcutResimIDListem.clear();

    // The draw takes the catalog's own identifiers, so a collection whose numbering has gaps
    // still fills every cell it draws for and leaves no picture out of the draw.
    for (Resimler const& record : Orjinaldata)
        randomfulliste.push_back(record.ID);
    // Half of the catalog, rounded up, distinct: each draw takes the r-th identifier still left,
    // as removing it from the working list would, found in a tree of counts instead, so half of
    // a large catalog is drawn without moving the rest of the list at every draw.
    auto& random = engine().service<Random>();
    std::size_t const draws = (randomfulliste.size() + 1) / 2;
    PositionsLeft left(randomfulliste.size());
    std::vector<bool> taken(randomfulliste.size(), false);
    Anlikrandomliste.reserve(draws);
    for (std::size_t d = 0; d < draws; ++d) {
        int r = random.range(0, static_cast<int>(randomfulliste.size() - d));
        std::size_t const position = left.take(static_cast<std::size_t>(r));
        Anlikrandomliste.push_back(randomfulliste[position]);
        taken[position] = true;
    }
    // The working list keeps the identifiers not drawn, in their order.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < randomfulliste.size(); ++i) {
        if (!taken[i])
            randomfulliste[kept++] = randomfulliste[i];
    }
    randomfulliste.resize(kept);
    RasgeleMevcutResimIDListem = Anlikrandomliste;

    for (auto const& cell : RandomResimlerListe) {
        if (cell)
            cell->hide();
    }
    // Every thumbnail of the previous selection goes before the new one is built.
    for (auto const& handle : RandomResimlerListe) {
        Object* cell = handle.get();
        if (!cell)
            continue;
        if (auto* tile = cell->get<ImageSelect>()) {
            tile->Dispose();
            tile->BilgilerVerildi = false;
            tile->TekSefer = false;
            // The tile is no longer set up: its cell must not keep the name of its old picture.
            cell->name = "Cell";
        }
        if (auto* view = cell->get<ImageView>())
            cell->remove(*view);
    }
    RasgeleTeksefer = true;
    RandomResimleriOlusturYeni();
}

void GameManager::RandomResimleriOlusturYeni()
{
    NetKonturolEt();
    // Identifiers without a record are passed over, so the filled cells stay together at the start
    // of the grid and each tile's position is its cell's.
    std::size_t next = 0;
    bool bar_to_top = false;
    for (std::size_t i = 0; i < RandomResimlerListe.size(); ++i) {
        Object* cell = RandomResimlerListe[i].get();
        if (!cell)
            continue;
        Resimler const* record = next_known_record(RasgeleMevcutResimIDListem, next, "Random").record;
        if (!record) {
            if (!bar_to_top) {
                TekrarHizala(RandomBars);
                bar_to_top = true;
            }
            // An empty cell carries no tile, so paging in the viewer ends at the last filled one.
            if (auto* tile = cell->get<ImageSelect>())
                cell->remove(*tile);
            cell->hide();
            continue;
        }
        cell->show();
        ImageSelect* tile = &ImageSelect::of_cell(*cell);
        tile->take_picture(*this, *record, static_cast<std::int32_t>(i), &GameManager::RandomResimlerListe);
        // Builds the addresses from the new identifier and adds the picture view with the
        // loading picture.
        tile->StarttaOlcak();
        tile->SelectedMenu = ResimDetayMenu;
        cell->set_scale(1);
    }
    RasgeleTeksefer = false;
    if (RandomTetikObje)
        RandomTetikObje->show();
}

}
