/*
 * Rotates about z by unscaled time: at 300 degrees per second, 1/60 second gives -5 degrees.
 */
#include "src/kit/views/loading_spinner.h"

#include "engine/core/time.h"
#include "engine/core/transform.h"

namespace crayon {

void LoadingSpinner::Update() {
    GetTransform().Rotate(engine::Vector3(0, 0, -DegreesPerSecond * engine::Time::UnscaledDeltaTime()));
}

}  // namespace crayon
