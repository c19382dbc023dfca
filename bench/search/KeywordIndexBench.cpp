// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The keyword index build as the catalog loader runs it when a catalog arrives: the map, both
// sorted lists, the suggestions and the category choice, for 10,000 and 100,000 pictures.
#include "app/GameManager.h"
#include "catalog/VeritabaniManager.h"
#include "platform/core/Random.h"
#include "usecases/Settings.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Scene.h"
#include "platform/text/Culture.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using namespace lumora;

// A few hundred keywords: single words and pairs, as a wallpaper collection is tagged.
std::vector<std::string> vocabulary()
{
    static char const* const first[]
        = { "Night", "Blue", "Dark",   "Golden",  "Misty", "Deep",  "Bright", "Frozen", "Wild",
            "Calm",  "Red",  "Silver", "Ancient", "Neon",  "Green", "Stormy", "Soft",   "Urban" };
    static char const* const second[]
        = { "Sky",  "Sea",  "Forest", "Mountain", "City",  "Moon",   "Desert", "River", "Flower", "Space",
            "Lake", "Road", "Snow",   "Sunset",   "Ocean", "Galaxy", "Garden", "Beach", "Rain",   "Stone" };
    std::vector<std::string> words;
    for (char const* s : second)
        words.emplace_back(s);
    // Eighteen first words times twenty second words add 360 pairs to the twenty single words; the
    // three below bring the list to 383. The order matters, because catalog() gives earlier
    // entries more weight, so the single words are the most frequent.
    for (char const* f : first) {
        for (char const* s : second)
            words.push_back(std::string(f) + " " + s);
    }
    words.emplace_back("NASA");
    words.emplace_back("new york");
    words.emplace_back("gökyüzü");
    return words; // 383 keywords
}

// Keywords drawn with a long tail: the k-th word about 1/(k+1) as often as the first.
std::vector<Resimler> catalog(int pictures)
{
    auto const words = vocabulary();
    std::vector<double> cumulative;
    double total = 0;
    // Stores running sums of the weights: 1, 1.5, 1.833 and so on. Each word owns the stretch
    // between the previous sum and its own.
    for (std::size_t k = 0; k < words.size(); ++k)
        cumulative.push_back(total += 1.0 / static_cast<double>(k + 1));
    Random random(11);
    auto draw = [&] {
        double x = random.unit() * total;
        // Finds the first sum not below x: with x = 1.2 that is 1.5 at index 1, "Sea". The search
        // needs the sums in ascending order, which positive weights ensure. The clamp below keeps
        // a value past the last sum on the last word.
        auto at = std::lower_bound(cumulative.begin(), cumulative.end(), x) - cumulative.begin();
        return words[std::min<std::size_t>(static_cast<std::size_t>(at), words.size() - 1)];
    };
    std::vector<Resimler> out;
    out.reserve(static_cast<std::size_t>(pictures));
    // The three draws are independent, so one picture can carry the same keyword twice.
    for (int i = 0; i < pictures; ++i)
        out.emplace_back(i + 1, "", "", 0, draw(), draw(), draw());
    return out;
}

void BM_KeywordIndexBuild(benchmark::State& state)
{
    text::set_current_culture({ "en-US", "en-US" });
    engine::Engine engine;
    Settings settings;
    engine.provide(settings);
    engine::Scene scene(engine, "Bench");
    engine::Object& hub = scene.root().add_child("GameManager");
    auto& manager = hub.add<GameManager>();
    auto& loader = hub.add<VeritabaniManager>();
    // The loader is wired to its manager by hand, and the catalog is placed straight into the
    // manager, so no request is needed before the build.
    loader.Manager = &manager;
    manager.Orjinaldata = catalog(static_cast<int>(state.range(0)));

    for (auto _ : state) {
        // Resetting is kept off the clock. The lists, flag and threshold return to the same values
        // before every pass, and a pending GecKapat call is dropped, so no pass starts from the
        // results of the one before. Orjinaldata stays, as it is the input. A new result list
        // filled by the build needs clearing here too.
        state.PauseTiming();
        loader.TumKeylerListe.clear();
        loader.BenzersizKeyListe.clear();
        loader.AnahtarliListem.clear();
        loader.BenzersizKeyListeKucuk.clear();
        loader.OlusacakKelimeler.clear();
        loader.TekseferListele = true;
        loader.AdetAltiniGoremezdenGel = 10;
        loader.cancel_call("GecKapat");
        manager.OlusacakKatagoriler.clear();
        manager.OlusacakKatagorilerResimSayisi.clear();
        state.ResumeTiming();

        loader.KeyleriParcala();
        benchmark::DoNotOptimize(loader.TumKeylerListe.data());
    }
    // These sizes come from the last pass and are still there because the lists are cleared at the
    // start of a pass, not at its end.
    state.counters["keywords"] = static_cast<double>(loader.BenzersizKeyListe.size());
    state.counters["categories"] = static_cast<double>(loader.OlusacakKelimeler.size());
    // An item is a picture, not a keyword: 10,000 pictures carry 30,000 keywords.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}

BENCHMARK(BM_KeywordIndexBuild)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
