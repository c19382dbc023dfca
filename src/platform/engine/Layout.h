#pragma once

#include "platform/engine/Geometry.h"

namespace lumora::engine {

class Object;

// Computes every object's rectangle below `root`, which covers `screen`: anchored rectangles in
// their parents, grid cells, scroll views' content moved by their position and clipped to their
// viewport, and each object's scale applied about its centre (to it and everything below it).
void lay_out(Object& root, Rect screen);

}
