#pragma once

namespace engine {

// Registers the spline kit's components (Spline, SplineFollower, SplinePositioner) with the
// asset kit's ComponentRegistry so that files can name them. Call once at start-up beside
// RegisterEngineComponents; safe to call more than once.
void RegisterSplineComponents();

}  // namespace engine
