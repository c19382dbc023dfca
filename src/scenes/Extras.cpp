/*
 * Gives a main scene no extras; the alternative to ExtrasPanel.cpp's definition.
 */
#include "scenes/MainScene.h"

namespace lumora::scenes {

void build_extras(MainSceneParts&) { }

}
