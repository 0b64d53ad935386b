#include "engine/render/graphics_libraries.h"

namespace engine {

// In the browser the GL driver is the page's WebGL 2, not a library of the process: nothing is
// loaded, so nothing is kept.
void PinGraphicsLibraries() {}

}  // namespace engine
