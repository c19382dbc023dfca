#include "scenes/MainScene.h"

namespace lumora::scenes {

void build_viewer(MainSceneParts&) { }

}
