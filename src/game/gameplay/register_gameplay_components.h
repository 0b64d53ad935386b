#pragma once

namespace crayon {

// Registers the game's own components and data assets with the asset loader.
void RegisterGameplayComponents();

}  // namespace crayon
