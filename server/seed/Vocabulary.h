// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::server {

// What a sample picture shows, chosen from its identifier: a scene (KeyA), a colour (KeyB) and
// a mood or, now and then, a rare word (KeyC). Scenes run through all six in order and colours
// follow a pattern in which neighbours are far apart in hue, so every two neighbouring
// pictures look clearly different, and in 60 pictures every scene and colour word occurs ten
// times: enough for the app's categories in both layouts. The phone and the tablet picture of
// one identifier are the same picture, so they share its look.
struct PictureLook {
    int scene = 0;  // index into the scene words
    int colour = 0; // index into the colour words
    int mood = 0;   // index into the mood words
    int rare = -1;  // index into the rare words, or -1
};

class Vocabulary {
public:
    static constexpr int scenes = 6;
    static constexpr int colours = 6;
    static constexpr int moods = 4;
    static constexpr int rares = 24;

    static PictureLook look(std::int32_t id);
    static std::array<std::string, 3> keywords(PictureLook const& look);

    static std::string_view scene_word(int scene);
    static std::string_view colour_word(int colour);
    static std::string_view mood_word(int mood);
    static std::string_view rare_word(int rare);
    static float colour_hue(int colour);

    // Every word, scenes first: the symbol pictures are made for these.
    static std::vector<std::string_view> all_words();
};

}
