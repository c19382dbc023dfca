#include "scenes/MainScene.h"

namespace lumora::scenes {

void build_home_section(MainSceneParts&) { }

}
