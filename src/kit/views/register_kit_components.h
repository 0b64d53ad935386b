#pragma once

namespace crayon {

// Registers the kit's scene components (navigation managers and views, the template views, the
// press-scaling button, the game-management lifecycle component) with the engine's component
// registry, so that scene assets can name them. Registers the engine's own types too. Safe to
// call more than once.
void RegisterKitComponents();

}  // namespace crayon
