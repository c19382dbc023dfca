// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The keyword index of the catalog loader: which pictures carry each keyword (by the keyword rule of
// usecases/PictureSources, which `lumora rotate` matches with too), the suggestions of the search
// drop-down, and the keywords that become categories.
#include "catalog/VeritabaniManager.h"

#include "app/GameManager.h"
#include "platform/engine/OpacityGroup.h"
#include "platform/text/Casing.h"
#include "platform/text/Collator.h"
#include "search/SearchableDropDown.h"
#include "usecases/PictureSources.h"

#include <algorithm>
#include <numeric>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace lumora {

namespace {

// Seconds the category button's label ignores taps after the suggestions are first set up.
constexpr double category_label_pause = 2;
constexpr std::size_t max_categories = 30;

// A distinct keyword met while the index is built: its key and identifiers in the map (map nodes
// never move, so these stay valid) and how many slots hold it.
struct Distinct {
    std::string_view keyword;
    std::string* ids = nullptr;
    std::size_t slots = 0;
    bool new_keyword = false; // not in the map before this build
};

}

void VeritabaniManager::KeyleriParcala()
{
    if (!Manager)
        return;
    GameManager& manager = *Manager;

    // Step 1: one pass over the catalog. A keyword has been seen once it has a map entry, which
    // covers an earlier record and an earlier slot of the same record alike. Identifiers are
    // appended to the entry in place, so the pass stays linear in the number of slots.
    std::unordered_map<std::string_view, std::size_t> position;
    std::vector<Distinct> distinct;
    for (Resimler const& record : manager.Orjinaldata) {
        std::string const id = std::to_string(record.ID);
        for (std::string_view keyword : record_keywords(record)) {
            auto found = position.find(keyword);
            if (found == position.end()) {
                auto [entry, inserted] = AnahtarliListem.try_emplace(std::string(keyword), id);
                if (!inserted) {
                    // Already in the map from an earlier build of this scene: seen before.
                    entry->second += ';';
                    entry->second += id;
                }
                found = position.emplace(entry->first, distinct.size()).first;
                distinct.push_back({ entry->first, &entry->second, 0, inserted });
            } else {
                std::string& ids = *distinct[found->second].ids;
                ids += ';';
                ids += id;
            }
            ++distinct[found->second].slots;
        }
    }

    // Step 2: both lists ascending by the current culture's collation. The full list holds nothing
    // but the distinct keywords, each as often as slots hold it, so the few distinct keywords are
    // ordered once and both lists are written out in that order instead of collating every slot.
    text::Collator const collator;
    std::vector<std::size_t> order(distinct.size());
    std::iota(order.begin(), order.end(), std::size_t { 0 });
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return collator.less(distinct[a].keyword, distinct[b].keyword);
    });
    bool const fresh = TumKeylerListe.empty() && BenzersizKeyListe.empty();
    TumKeylerListe.reserve(TumKeylerListe.size() + 3 * manager.Orjinaldata.size());
    for (std::size_t index : order) {
        Distinct const& d = distinct[index];
        TumKeylerListe.insert(TumKeylerListe.end(), d.slots, std::string(d.keyword));
        if (d.new_keyword)
            BenzersizKeyListe.emplace_back(d.keyword);
    }
    if (!fresh) {
        // Entries of an earlier build are merged in.
        collator.sort(TumKeylerListe);
        collator.sort(BenzersizKeyListe);
    }

    // Step 3: the suggestions, once per catalog read.
    if (TekseferListele) {
        if (manager.KatagoriButton) {
            Object& label = manager.KatagoriButton->object();
            auto* group = label.get<engine::OpacityGroup>();
            (group ? *group : label.add<engine::OpacityGroup>()).receives_taps = false;
        }
        BenzersizKeyListeKucuk.reserve(BenzersizKeyListeKucuk.size() + BenzersizKeyListe.size());
        for (std::string const& keyword : BenzersizKeyListe)
            BenzersizKeyListeKucuk.push_back(text::title_case_en_us(keyword));
        if (SearchableDropDown* dropdown = manager.ListeAramaScript.get()) {
            // The drop-down reads this very list; it builds its option buttons when first shown.
            dropdown->set_avlOptions(*this, BenzersizKeyListeKucuk);
            dropdown->object().show();
        }
        TekseferListele = false;
        call_later("GecKapat", category_label_pause, [this] { GecKapat(); });
    }

    // Step 4.
    KeySay();
}

void VeritabaniManager::KeySay()
{
    if (!Manager)
        return;
    GameManager& manager = *Manager;
    if (manager.OyunGorunum != "PhoneFull")
        AdetAltiniGoremezdenGel /= 2;

    // Counting by hashing keeps this linear. The walk keeps the order of the sorted list, so the
    // first keywords in collation order that reach the threshold win, whatever their counts.
    std::unordered_map<std::string_view, std::int32_t> counts;
    for (std::size_t i = 0; i < TumKeylerListe.size();) {
        std::size_t run = i + 1;
        while (run < TumKeylerListe.size() && TumKeylerListe[run] == TumKeylerListe[i])
            ++run;
        counts[TumKeylerListe[i]] += static_cast<std::int32_t>(run - i);
        i = run;
    }
    std::unordered_set<std::string> chosen(OlusacakKelimeler.begin(), OlusacakKelimeler.end());
    for (std::size_t i = 0; i < TumKeylerListe.size() && OlusacakKelimeler.size() < max_categories; ++i) {
        std::string const& keyword = TumKeylerListe[i];
        // An entry equal to the one before it was decided with that one.
        if (i > 0 && keyword == TumKeylerListe[i - 1])
            continue;
        std::int32_t const count = counts[keyword];
        if (count < AdetAltiniGoremezdenGel || chosen.contains(keyword))
            continue;
        chosen.insert(keyword);
        OlusacakKelimeler.push_back(keyword);
        manager.OlusacakKatagoriler.push_back(keyword);
        manager.OlusacakKatagorilerResimSayisi.push_back(count);
    }
    manager.KatagoriDuzenle(static_cast<std::int32_t>(OlusacakKelimeler.size()));
}

}
