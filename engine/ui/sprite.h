#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/mathf.h"

namespace engine {

// Pictures the UI draws without any asset: generated once per texture provider, white with
// alpha coverage (the coin in shades of grey) so that an image's colour tints them.
enum class SpriteShape {
    None,
    RoundedRect,  // 9-sliced, corner radius 24 sprite pixels
    Circle,
    Coin,
    Check,
    Cross,
    Arrow,  // pointing right
    Star,
    Lock,
    Wifi,
    Gear,     // eight teeth round a hole: settings
    Speaker,  // a speaker with two sound waves, facing right
    Vibrate,  // a phone between short shake lines
};

// "RoundedRect", "Circle", ...; "" for None.
std::string_view SpriteShapeName(SpriteShape shape);
// False (and `out` unchanged) for a name that is no shape; "" and "None" are None.
bool ParseSpriteShape(std::string_view name, SpriteShape& out);

// A picture in a texture: the texture's region, its size in sprite pixels and the borders
// (left, bottom, right, top in sprite pixels) that stay unscaled when sliced.
struct Sprite {
    uint32_t texture = 0;        // 0 draws plain white
    Vector4 uvRect{0, 0, 1, 1};  // u0, v0, u1, v1
    Vector2 size{0};
    Vector4 border{0};
    SpriteShape shape = SpriteShape::None;  // generated on first use when set
    // Every texel is fully opaque: an image of it in an opaque colour hides what lies below.
    bool opaque = false;

    static Sprite FromShape(SpriteShape s) {
        Sprite sprite;
        sprite.shape = s;
        return sprite;
    }
    static Sprite FromTexture(uint32_t id, Vector2 pixelSize, Vector4 uv = {0, 0, 1, 1}, Vector4 border = Vector4(0)) {
        Sprite sprite;
        sprite.texture = id;
        sprite.size = pixelSize;
        sprite.uvRect = uv;
        sprite.border = border;
        return sprite;
    }
    bool IsSet() const { return texture != 0 || shape != SpriteShape::None; }
    bool operator==(const Sprite&) const = default;
};

}  // namespace engine
