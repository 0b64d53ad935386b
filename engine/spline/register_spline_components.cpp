#include "engine/spline/register_spline_components.h"

// The registry belongs to the asset kit, which comes later in the kit chain; only this file
// uses it, and only programs that link the asset kit (the game, the tests) call it.
#include "engine/assets/component_registry.h"
#include "engine/spline/spline.h"
#include "engine/spline/spline_follower.h"

namespace engine {

void RegisterSplineComponents() {
    ENGINE_REGISTER_COMPONENT(Spline);
    ENGINE_REGISTER_COMPONENT(SplineFollower);
    ENGINE_REGISTER_COMPONENT(SplinePositioner);
}

}  // namespace engine
