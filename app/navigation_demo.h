#pragma once

#include "engine/core/scene.h"

namespace crayon {

// Loads the navigation scene asset (the managers, the kit's template views and the demo panels)
// into the scene and shows the demo main menu at once.
void AddNavigationDemo(engine::Scene& scene);

}  // namespace crayon
