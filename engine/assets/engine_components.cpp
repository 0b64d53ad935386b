#include "engine/assets/engine_components.h"

#include "engine/assets/component_registry.h"
#include "engine/core/transform.h"

namespace engine {

// The explicit list: static registration objects in static libraries would be dropped by the
// linker. Each kit's components are added here as they gain serialized fields.
void RegisterEngineComponents() {
    ENGINE_REGISTER_COMPONENT(Transform);
    ComponentRegistry::Register<Behaviour>("Behaviour");
}

}  // namespace engine
