#include "scenes/MainScene.h"

namespace lumora::scenes {

void build_category_section(MainSceneParts&) { }

}
