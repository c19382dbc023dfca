#include "scenes/MainScene.h"

namespace lumora::scenes {

void build_random_popular(MainSceneParts&) { }

}
