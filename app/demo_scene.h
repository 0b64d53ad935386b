#pragma once

#include <string>

#include "engine/core/scene.h"

namespace crayon {

// A small scene for the frame driver: the player's saved stats, a spinning object and a routine
// that ticks once a second, and a canvas over it (a panel with a title and a button that logs
// its clicks).
void BuildDemoScene(engine::Scene& scene);
// One line: frames, seconds, objects and routine ticks of the demo so far.
std::string DemoSummary(engine::Scene& scene, int frames);

}  // namespace crayon
