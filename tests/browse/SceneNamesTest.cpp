// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
// The objects of the browsing features carry the names scripts and tools address them by, in the
// arrangement the viewer and the grids rely on, in both layouts.
#include "browse/ImageSelect.h"
#include "browse/PictureServer.h"
#include "browse/ResimOlay.h"
#include "browse/TetikScritp.h"
#include "platform/engine/GridContainer.h"
#include "platform/engine/PointerTrigger.h"
#include "platform/engine/Scene.h"
#include "platform/engine/TriggerArea.h"

#include <gtest/gtest.h>

using namespace lumora;
using namespace lumora::testing;
using namespace lumora::testing::pictures;

// Starts the program once per layout on an empty catalog, lets it settle and checks the scene that
// was built, in two passes. The first looks objects up by name through the scene; the second
// follows the references held by GameManager and checks parentage, components, pool sizes and
// pictures. Both layouts go through the same checks and differ only in the expected column count.
// A failed ASSERT leaves the whole test, so trouble in "Menu" also means that "Yatay" is not
// looked at.
TEST(SceneNames, BrowsingObjectsAreNamedAndArranged)
{
    struct Case {
        char const* scene;
        int columns;
    };
    // Each case builds its own harness, so nothing carries over from one layout to the next; the
    // trace names the layout in a failure message.
    for (Case c : { Case { "Menu", 3 }, Case { "Yatay", 5 } }) {
        SCOPED_TRACE(c.scene);
        AppHarness app;
        app.serve_catalog(c.scene, "[]");
        app.start(c.scene);
        ASSERT_TRUE(app.settle());
        engine::Scene& scene = app.host().scene();
        // The lookup has to find hidden objects too, since only one section panel is in view at a
        // time. EXPECT rather than ASSERT lets one run report all the names that are gone, not
        // just the first.
        for (char const* name : { "Havuz",
                                  "HomeResimKonum",
                                  "HomeResimKonumAZ",
                                  "TetikleyiciObje",
                                  "Bars",
                                  "KeyyokObje",
                                  "ResimDetayMenu",
                                  "SelecetZoomImage",
                                  "BirinciResim",
                                  "YeniResim",
                                  "BirinciResimGeri",
                                  "YeniResimGeri",
                                  "GeriButton",
                                  "begeniButton",
                                  "KalpImages",
                                  "KeyA",
                                  "KeyB",
                                  "KeyC",
                                  "KeyAButton",
                                  "KeyBButton",
                                  "KeyCButton",
                                  "KeyBegeniSayisi",
                                  "WallpaperButton",
                                  "SaveButton",
                                  "ShareButton",
                                  "SliderImage",
                                  "IlerlemeText",
                                  "ZekaText",
                                  "Begenilenler",
                                  "BegenilenResimlerKonum",
                                  "BegenilenResimlerAz",
                                  "BegenilenBars",
                                  "BegenilenVarmiYokmuTxt",
                                  "HomeButton",
                                  "PopularButton",
                                  "RandomButton",
                                  "CategoryButton",
                                  "KatagoriButton",
                                  "LikedButton",
                                  "LayoutButton",
                                  "KapatSorMenu",
                                  "RateButton",
                                  "QuitButton",
                                  "Home",
                                  "Popular",
                                  "Random",
                                  "Category",
                                  "EfektCatagoriy",
                                  "EfektHome",
                                  "EfektPopiler",
                                  "EfektRandom",
                                  "cubukEfekt",
                                  "Select",
                                  "RandomTetikObje",
                                  "RandomBars",
                                  "PopilerBars" })
            EXPECT_TRUE(scene.find_any(name)) << name;

        GameManager& m = app.manager();
        // The order of children matters here: the animated object must be the first child of the
        // detail menu, and the zoom image the first child of that. Testing the pointer before
        // get() makes a menu without children a failed assertion instead of a null dereference.
        Object* animated = m.ResimDetayMenu->first_child();
        ASSERT_TRUE(animated && animated->get<engine::Animator>());
        ASSERT_EQ(animated->first_child(), &m.SelecetZoomImage->object());
        EXPECT_EQ(animated->first_child()->get<ResimOlay>(), m.OlayScript.get());
        // The pool sizes are the same in both layouts and do not depend on the catalog, which is
        // empty here.
        EXPECT_EQ(m.Havuz->child_count(), 60u);
        EXPECT_EQ(m.RandomResimlerListe.size(), 30u);
        EXPECT_EQ(m.PopilerResimlerListe.size(), 50u);
        // With no records there is no picture to name a cell after, so the whole pool still has
        // its initial name.
        for (Object* cell : m.Havuz->children())
            EXPECT_EQ(cell->name, "Cell");
        EXPECT_EQ(m.HomeResimKonum->get<engine::GridContainer>()->columns, c.columns);
        // Both components must sit on the same object.
        EXPECT_TRUE(m.TetikleyiciObje->get<engine::TriggerArea>() && m.TetikleyiciObje->get<TetikScritp>());
        EXPECT_EQ(m.KatagoriButton->object().name, "KatagoriButton");
        for (auto const& chip : { m.OlayScript->KeyAButton, m.OlayScript->KeyBButton, m.OlayScript->KeyCButton })
            EXPECT_TRUE(chip->object().get<engine::PointerTrigger>());
        // The size is asserted first because the next line indexes the list.
        ASSERT_EQ(m.EylemListesi.size(), 3u);
        EXPECT_EQ(m.EylemListesi[0]->name, "WallpaperButton");
        EXPECT_TRUE(m.KalpVar && m.KalpYok && m.YukleniyorResmi());
    }
}
