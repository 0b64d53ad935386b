#pragma once

#include "engine/core/scene.h"

namespace crayon {

// The navigation managers with the kit's template views and the demo main menu, shown at once.
void AddNavigationDemo(engine::Scene& scene);

}  // namespace crayon
