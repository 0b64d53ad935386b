#pragma once

namespace engine {

// Registers every component and data-asset type of the engine kits with ComponentRegistry, so
// that files can name them. Call once at start-up, before loading assets (the game registers
// its own types the same way). Safe to call more than once.
void RegisterEngineComponents();

}  // namespace engine
