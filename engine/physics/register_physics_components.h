#pragma once

namespace engine {

// Registers the physics kit's components (the colliders, ExplosionPiece, Explosion) with the
// asset kit's ComponentRegistry so that files can name them. Call once at start-up beside
// RegisterEngineComponents; safe to call more than once.
void RegisterPhysicsComponents();

}  // namespace engine
