#include "engine/physics/register_physics_components.h"

// The registry belongs to the asset kit, which comes later in the kit chain; only this file
// uses it, and only programs that link the asset kit (the game, the tests) call it.
#include "engine/assets/component_registry.h"
#include "engine/physics/collider.h"
#include "engine/physics/explosion.h"

namespace engine {

void RegisterPhysicsComponents() {
    ENGINE_REGISTER_COMPONENT(Collider);  // abstract: named by reference fields only
    ENGINE_REGISTER_COMPONENT(BoxCollider);
    ENGINE_REGISTER_COMPONENT(SphereCollider);
    ENGINE_REGISTER_COMPONENT(CapsuleCollider);
    ENGINE_REGISTER_COMPONENT(ExplosionPiece);
    ENGINE_REGISTER_COMPONENT(Explosion);
}

}  // namespace engine
