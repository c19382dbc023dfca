// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#include "server/seed/Vocabulary.h"

namespace lumora::server {

namespace {

constexpr std::string_view k_scenes[Vocabulary::scenes] = { "Mountain", "Sea", "Night", "Forest", "Abstract", "Light" };
// Ordered so that neighbours in this list are at least 80 degrees apart in hue, and those two
// places apart at least 50.
constexpr std::string_view k_colours[Vocabulary::colours] = { "Blue", "Green", "Orange", "Teal", "Pink", "Gold" };
constexpr float k_hues[Vocabulary::colours] = { 218, 128, 26, 178, 328, 46 };
constexpr std::string_view k_moods[Vocabulary::moods] = { "Calm", "Bright", "Dream", "Deep" };
constexpr std::string_view k_rares[Vocabulary::rares] = {
    "Comet",   "Lagoon",   "Ember",  "Glacier", "Meadow",    "Canyon", "Harbor",  "Orchid",
    "Nebula",  "Dune",     "Island", "Lantern", "Prism",     "Rain",   "Snow",    "Storm",
    "Sunrise", "Twilight", "Valley", "Volcano", "Waterfall", "Wind",   "Horizon", "Coral",
};

}

PictureLook Vocabulary::look(std::int32_t id)
{
    std::int64_t const j = static_cast<std::int64_t>(id) - 1;
    auto const wrap = [](std::int64_t v, int n) { return static_cast<int>(((v % n) + n) % n); };
    PictureLook look;
    look.scene = wrap(j, scenes);
    std::int64_t const block = j >= 0 ? j / scenes : (j - scenes + 1) / scenes;
    // Within a block of six the colour steps back by one place of the list, from one block to
    // the next by two: neighbours never share a colour, each block holds every colour once, and
    // over six blocks every scene meets every colour.
    look.colour = wrap(5 * (look.scene + block), colours);
    look.mood = wrap(j + j / 4, moods);
    if (wrap(j, 10) == 7) {
        look.rare = wrap(j / 10, rares);
    }
    return look;
}

std::array<std::string, 3> Vocabulary::keywords(PictureLook const& look)
{
    return { std::string(scene_word(look.scene)), std::string(colour_word(look.colour)),
             std::string(look.rare >= 0 ? rare_word(look.rare) : mood_word(look.mood)) };
}

std::string_view Vocabulary::scene_word(int scene) { return k_scenes[scene % scenes]; }
std::string_view Vocabulary::colour_word(int colour) { return k_colours[colour % colours]; }
std::string_view Vocabulary::mood_word(int mood) { return k_moods[mood % moods]; }
std::string_view Vocabulary::rare_word(int rare) { return k_rares[rare % rares]; }
float Vocabulary::colour_hue(int colour) { return k_hues[colour % colours]; }

std::vector<std::string_view> Vocabulary::all_words()
{
    std::vector<std::string_view> words;
    words.insert(words.end(), std::begin(k_scenes), std::end(k_scenes));
    words.insert(words.end(), std::begin(k_colours), std::end(k_colours));
    words.insert(words.end(), std::begin(k_moods), std::end(k_moods));
    words.insert(words.end(), std::begin(k_rares), std::end(k_rares));
    return words;
}

}
