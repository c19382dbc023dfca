// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "search/SearchApp.h"

#include "app/GameManager.h"
#include "catalog/VeritabaniManager.h"
#include "platform/gfx/Codec.h"
#include "platform/json/Writer.h"
#include "platform/net/WebClient.h"
#include "platform/text/Collator.h"
#include "search/SearchableDropDown.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <set>

namespace lumora::testing {

// Only the identifier and the keywords differ between records. The two addresses are empty and the
// likes 0, so a test's result cannot depend on them. No pictures give an empty array.
std::string catalog_json(std::vector<Pic> const& pictures)
{
    json::Writer w;
    w.begin_array();
    for (Pic const& p : pictures) {
        w.begin_object();
        w.key("ID").integer(p.id);
        w.key("KucukUrl").string("");
        w.key("OrjinalUrl").string("");
        w.key("BegeniSayisi").integer(0);
        w.key("KeyA").string(p.a);
        w.key("KeyB").string(p.b);
        w.key("KeyC").string(p.c);
        w.end_object();
    }
    w.end_array();
    return w.take();
}

// Identifiers run on without gaps: first_id 11 and count 3 give 11, 12 and 13. A count of 0 gives
// an empty list.
std::vector<Pic> pictures_with(std::int32_t first_id, int count, std::string a, std::string b, std::string c)
{
    std::vector<Pic> out;
    out.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        out.push_back({ first_id + i, a, b, c });
    return out;
}

namespace {

// Only the width tells one symbol from another; height and colour are the same for both. A failed
// encoding gives an empty string.
std::string png_of_width(int width)
{
    auto bytes = gfx::encode_png(gfx::Image::filled(width, 2, 40, 120, 200));
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

}

SearchApp::SearchApp()
{
    std::string const all = png_of_width(all_symbol_width);
    std::string const keyword = png_of_width(keyword_symbol_width);
    // Both images are encoded once and captured by value, because the handler goes on answering
    // after the constructor has returned. It also captures `this` to reach the set of missing
    // paths.
    server().on_prefix("GET", "/wallpaperPhotos/", [this, all, keyword](StubHttpServer::Request const& r) {
        std::lock_guard lock(m_missing_mutex);
        // Missing paths are looked up first, so a test can take away the all-pictures symbol as
        // well as a keyword's. Paths are compared in their encoded form, with %20 for a space.
        if (m_missing.contains(r.path))
            return StubHttpServer::Reply::text("missing", 404);
        return StubHttpServer::Reply::bytes(r.path == all_symbol_path ? all : keyword, "image/png");
    });
}

// Usable only once a scene has been started. The exception gives a test a readable failure instead
// of a null dereference.
SearchableDropDown& SearchApp::dropdown()
{
    SearchableDropDown* d = manager().ListeAramaScript.get();
    if (!d)
        throw std::logic_error("the scene has no suggestion drop-down");
    return *d;
}

// Takes effect for requests answered from now on; a symbol that was already served is not taken
// back, so call it before the symbol is asked for.
void SearchApp::missing_symbol(std::string path)
{
    std::lock_guard lock(m_missing_mutex);
    m_missing[std::move(path)] = true;
}

// The keyword goes in unchanged, so the caller must have encoded it already: a space has to arrive
// as %20.
std::string SearchApp::symbol_path(std::string const& encoded_keyword)
{
    return "/wallpaperPhotos/LumoraPhotos/Symbols/" + encoded_keyword + ".jpg";
}

void SearchApp::start(std::vector<Pic> const& pictures, std::string const& scene)
{
    // The catalog must be on the server before the scene starts, since the scene asks for it while
    // starting.
    m_app.serve_catalog(scene, catalog_json(pictures));
    m_app.start(scene);
    // A failed assertion here returns from `start` only; the test that called it carries on.
    ASSERT_TRUE(m_app.settle());
    host().frame();
}

void SearchApp::settle_downloads()
{
    // Frames with I/O waits between them until no download is under way (a loaded machine may take
    // longer than usual to decode a symbol), then a few more so every completion is handed over.
    auto& web = m_app.engine().service<net::WebClient>();
    // The limit keeps a stuck download from hanging the test run. When it expires the function
    // simply returns, and the test's own checks have to show what is absent.
    auto const give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int quiet_frames = 0;
    while (quiet_frames < 3 && std::chrono::steady_clock::now() < give_up) {
        m_app.engine().wait_for_io(std::chrono::milliseconds(5));
        host().frame();
        // The quiet frames must be consecutive, because a finished download can lead to another.
        // With 0, 0, 1, 0, 0, 0 requests in flight the count goes 1, 2, 0, 1, 2, 3.
        quiet_frames = web.in_flight() == 0 ? quiet_frames + 1 : 0;
    }
}

void SearchApp::open_categories()
{
    host().tap("CategoryButton");
    settle_downloads();
}

void SearchApp::open_home()
{
    host().tap("HomeButton");
    host().frame();
}

void SearchApp::type_in_field(std::string const& text)
{
    // The tap gives the field the focus that typing needs. Text already in the field stays, so
    // typing "se" and then "a" in two calls leaves "sea".
    host().tap("GirilenVeri");
    host().type(text);
}

void expect_index_invariants(VeritabaniManager const& loader, SearchableDropDown const& dropdown,
                             std::vector<Pic> const& pictures)
{
    text::Collator const collator;
    // Order is judged by the collator and not by bytes, and equal neighbours are accepted, which
    // the full list with its repeated keywords relies on.
    auto sorted = [&](std::vector<std::string> const& list) {
        return std::is_sorted(list.begin(), list.end(),
                              [&](auto const& a, auto const& b) { return collator.less(a, b); });
    };
    // Each picture adds all three slots, empty and repeated keywords included, so two pictures
    // make six entries.
    EXPECT_EQ(loader.TumKeylerListe.size(), 3 * pictures.size());
    EXPECT_TRUE(sorted(loader.TumKeylerListe));
    EXPECT_TRUE(sorted(loader.BenzersizKeyListe));
    std::set<std::string> keys;
    for (auto const& [key, ids] : loader.AnahtarliListem) {
        keys.insert(key);
        auto occurrences = std::count(loader.TumKeylerListe.begin(), loader.TumKeylerListe.end(), key);
        // One more identifier than there are semicolons: "12;30" has one and stands for two
        // entries. That must equal how often the keyword occurs in the full list.
        EXPECT_EQ(std::count(ids.begin(), ids.end(), ';') + 1, occurrences) << "keyword \"" << key << "\"";
    }
    EXPECT_EQ(keys, std::set<std::string>(loader.BenzersizKeyListe.begin(), loader.BenzersizKeyListe.end()));
    // The sets compared above hide repeats, so the sizes are compared as well.
    EXPECT_EQ(keys.size(), loader.BenzersizKeyListe.size()) << "a keyword is listed twice";
    // Suggestions are not merged when they look alike: "sky" and "Sky" both give "Sky", and both
    // stay, so the two lists have equal length.
    EXPECT_EQ(loader.BenzersizKeyListeKucuk.size(), loader.BenzersizKeyListe.size());
    EXPECT_EQ(&dropdown.avlOptions(), &loader.BenzersizKeyListeKucuk) << "the drop-down must read the very list";
}

}
