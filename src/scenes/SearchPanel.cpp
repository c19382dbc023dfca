#include "scenes/MainScene.h"

namespace lumora::scenes {

void build_search_panel(MainSceneParts&) { }

}
