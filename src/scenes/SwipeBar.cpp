#include "scenes/MainScene.h"

namespace lumora::scenes {

void build_swipe_bar(MainSceneParts&) { }

}
