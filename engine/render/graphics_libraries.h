#pragma once

namespace engine {

// Called once a GL context exists. Where the GL driver is a set of shared libraries of the
// process (Linux), keeps them loaded for the life of the process.
void PinGraphicsLibraries();

}  // namespace engine
