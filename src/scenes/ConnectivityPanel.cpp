#include "scenes/MainScene.h"

namespace lumora::scenes {

void build_connectivity_panel(MainSceneParts&) { }

}
