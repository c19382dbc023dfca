#include "scenes/MainScene.h"

namespace lumora::scenes {

void build_liked_section(MainSceneParts&) { }

}
