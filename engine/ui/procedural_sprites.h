#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/mathf.h"
#include "engine/ui/sprite.h"

namespace engine {

// Bitmaps of the generated sprites: RGBA8, row 0 at the bottom, white with anti-aliased alpha
// coverage (the coin's rim and face in two shades of grey so that a tint shades it).
struct ShapeBitmap {
    int width = 0, height = 0;
    Vector4 border{0};  // left, bottom, right, top in pixels, for slicing
    std::vector<uint8_t> rgba;
};

ShapeBitmap GenerateShape(SpriteShape shape);

}  // namespace engine
