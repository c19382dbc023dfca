#include "scenes/MainScene.h"

namespace lumora::scenes {

void build_action_panels(MainSceneParts&) { }

}
