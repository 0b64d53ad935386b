#pragma once

#include <cstdint>

#include "engine/core/mathf.h"

namespace engine {

// The engine's random ranges. One process-wide generator, seedable for tests.
class Random {
public:
    static void InitState(uint32_t seed);
    // min included, max excluded; min when max <= min.
    static int Range(int min, int max);
    // Both ends included.
    static float Range(float min, float max);
    static float Value();  // [0, 1], both ends included
    // A point in the unit disc; it can lie on the edge.
    static Vector2 InsideUnitCircle();
    static Vector3 InsideUnitSphere();
    static Vector3 OnUnitSphere();

private:
    static uint32_t NextU32();
};

}  // namespace engine
