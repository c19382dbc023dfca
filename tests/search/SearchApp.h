// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "app_support/AppHarness.h"
#include "protocol/Resimler.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace lumora {
class SearchableDropDown;
class VeritabaniManager;
}

namespace lumora::testing {

// A picture of a test catalog: identifier and three keywords.
struct Pic {
    std::int32_t id = 0;
    std::string a, b, c;
};

std::string catalog_json(std::vector<Pic> const& pictures);
// `count` pictures from `first_id` on, every one with these keywords.
std::vector<Pic> pictures_with(std::int32_t first_id, int count, std::string a, std::string b, std::string c);

// The app on a local server for the search tests: the catalog served as given, category symbols
// served as small PNGs whose width tells them apart (the all-pictures symbol is 4 wide, every
// keyword's symbol 2 wide) unless a test marks a symbol missing. Thumbnails are not served, so
// the home grid holds no textures of its own.
class SearchApp {
public:
    static constexpr int all_symbol_width = 4;
    static constexpr int keyword_symbol_width = 2;
    static constexpr char const* all_symbol_path = "/wallpaperPhotos/LumoraPhotos/Symbols/All%20Photos.jpg";

    SearchApp();

    AppHarness& harness() { return m_app; }
    engine::TestHost& host() { return m_app.host(); }
    GameManager& manager() { return m_app.manager(); }
    VeritabaniManager& loader() { return m_app.loader(); }
    SearchableDropDown& dropdown();
    StubHttpServer& server() { return m_app.server(); }

    // A symbol path ("/wallpaperPhotos/LumoraPhotos/Symbols/Sea.jpg") that answers 404.
    void missing_symbol(std::string path);
    static std::string symbol_path(std::string const& encoded_keyword);

    // Serves the catalog, starts the scene and waits until the catalog has been read.
    void start(std::vector<Pic> const& pictures, std::string const& scene = "Menu");
    // Frames until no request of the scene is under way any more (symbols, thumbnails).
    void settle_downloads();

    void open_categories();
    void open_home();
    void type_in_field(std::string const& text);

private:
    AppHarness m_app;
    std::mutex m_missing_mutex; // the server's threads read what the test writes
    std::map<std::string, bool> m_missing;
};

// The keyword index's invariants after a build over these pictures.
void expect_index_invariants(VeritabaniManager const& loader, SearchableDropDown const& dropdown,
                             std::vector<Pic> const& pictures);

}
