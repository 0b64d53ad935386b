#pragma once

namespace crayon {

// Registers this game's scene components and data assets (gameplay, panels, screen elements,
// the league table) with the engine's component registry. The kit registers its own with
// RegisterKitComponents; a scene that holds both needs both. Safe to call more than once.
void RegisterGameComponents();

}  // namespace crayon
