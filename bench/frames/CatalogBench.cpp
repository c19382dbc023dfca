// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// What loading the catalog costs, beside plain simdjson: the same bytes (a catalog as the server
// writes it) read into the same std::vector<Resimler>, by
//  - ours: the app's CatalogReader, as the catalog loader calls it (lists kept; the parser gives
//    its buffers back after each reading, so each run allocates them anew, as the app's one
//    reading at launch does);
//  - simdjson: its DOM parser, kept, filling the records member by member, nothing checked
//    beyond what it parses;
//  - the document reader the app used before (a parsed tree read element by element).
// Medians of many runs, alternating, in milliseconds, and the ratios to simdjson.
//
//   build/bench/bench_catalog [--runs N]
#include "protocol/CatalogReader.h"
#include "protocol/CatalogRecords.h"

#include <simdjson.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace lumora;
using Clock = std::chrono::steady_clock;

std::string catalog_of(int pictures)
{
    protocol::CatalogWriter writer;
    for (int id = 1; id <= pictures; ++id) {
        std::string n = std::to_string(id);
        writer.add(id, "WallpaperPhotos/LumoraPhotos/Phone/Small/" + n + ".jpg",
                   "WallpaperPhotos/LumoraPhotos/Phone/Full/" + n + ".jpg", id % 97, "Sea", id % 2 ? "Night" : "Forest",
                   "Blue");
    }
    return writer.take();
}

struct PlainSimdjson {
    simdjson::dom::parser parser;

    void read(simdjson::padded_string const& text, std::vector<Resimler>& out)
    {
        out.clear();
        simdjson::dom::element root = parser.parse(text);
        simdjson::dom::array array = root.get_array();
        out.reserve(array.size());
        for (simdjson::dom::object o : array) {
            Resimler& r = out.emplace_back();
            r.ID = static_cast<std::int32_t>(std::int64_t(o["ID"]));
            r.KucukUrl = std::string_view(o["KucukUrl"]);
            r.OrjinalUrl = std::string_view(o["OrjinalUrl"]);
            r.BegeniSayisi = static_cast<std::int32_t>(std::int64_t(o["BegeniSayisi"]));
            r.KeyA = std::string_view(o["KeyA"]);
            r.KeyB = std::string_view(o["KeyB"]);
            r.KeyC = std::string_view(o["KeyC"]);
        }
    }
};

template<typename F>
double timed(F&& f)
{
    auto began = Clock::now();
    f();
    return std::chrono::duration<double, std::milli>(Clock::now() - began).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}

int main(int argc, char** argv)
{
    int runs = 31;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::max(3, std::atoi(argv[i + 1]));
    }
    std::printf("Catalog load into std::vector<Resimler>, ms (median of %d)\n", runs);
    std::printf("%10s %10s %10s %8s %14s %8s\n", "pictures", "ours", "simdjson", "ratio", "tree reader", "ratio");
    for (int n : { 1000, 10000, 100000 }) {
        std::string const text = catalog_of(n);
        simdjson::padded_string const padded(text);
        protocol::CatalogReader reader;
        PlainSimdjson plain;
        std::vector<Resimler> a, b, c;
        std::string ours_text = text;
        std::vector<double> ours, base, tree;
        for (int r = 0; r < runs; ++r) {
            ours.push_back(timed([&] { reader.read(ours_text, a); }));
            base.push_back(timed([&] { plain.read(padded, b); }));
            tree.push_back(timed([&] { protocol::read_catalog_by_document(text, c); }));
        }
        if (a.size() != static_cast<std::size_t>(n) || b.size() != a.size() || c.size() != a.size()) {
            std::fprintf(stderr, "bench_catalog: the readers disagree (%zu, %zu, %zu records)\n", a.size(), b.size(),
                         c.size());
            return 1;
        }
        double o = median(ours), s = median(base), t = median(tree);
        std::printf("%10d %10.3f %10.3f %7.2fx %14.3f %7.2fx\n", n, o, s, o / s, t, t / s);
    }
    return 0;
}
