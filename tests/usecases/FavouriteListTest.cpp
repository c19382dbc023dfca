// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The favourites list keeps a count of each identifier beside the list. After every kind of
// change the count must answer as a search through the list would, repeats included (a file may
// hold an identifier twice; an unlike takes only the first away).
#include "usecases/FavouriteList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace lumora {
namespace {

void expect_in_step(FavouriteList const& favourites, std::string const& after)
{
    for (std::int32_t id = -1; id <= 12; ++id) {
        bool listed = std::find(favourites.begin(), favourites.end(), id) != favourites.end();
        EXPECT_EQ(favourites.contains(id), listed) << "identifier " << id << " after " << after;
    }
}

TEST(FavouriteList, CountsFollowTheListThroughEveryChange)
{
    struct Step {
        std::string name;
        std::function<void(FavouriteList&)> change;
        std::vector<std::int32_t> then;
    };
    std::vector<std::int32_t> const file { 5, 9, 5, 0 };
    std::vector<Step> const steps {
        { "read from a file with a repeat", [&](FavouriteList& f) { f.append(file); }, { 5, 9, 5, 0 } },
        { "like", [](FavouriteList& f) { f.push_back(7); }, { 5, 9, 5, 0, 7 } },
        { "unlike a repeated one", [](FavouriteList& f) { f.remove_first(5); }, { 9, 5, 0, 7 } },
        { "unlike its second", [](FavouriteList& f) { f.remove_first(5); }, { 9, 0, 7 } },
        { "unlike one not there", [](FavouriteList& f) { f.remove_first(11); }, { 9, 0, 7 } },
        { "replaced whole",
          [](FavouriteList& f) {
              f = { 3, 3, 12 };
          },
          { 3, 3, 12 } },
        { "emptied", [](FavouriteList& f) { f.clear(); }, {} },
        { "liked again", [](FavouriteList& f) { f.push_back(3); }, { 3 } },
    };
    FavouriteList favourites;
    for (auto const& step : steps) {
        step.change(favourites);
        EXPECT_EQ(favourites, step.then) << step.name;
        expect_in_step(favourites, step.name);
    }
}

}
}
