#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/mathf.h"
#include "engine/ui/sprite.h"

namespace crayon {

// What a picture shows. The game ships no image files: its flags, faces, cups and coins are
// drawn from a few values when a screen needs them.
enum class PictureKind {
    Stripes = 0,    // a flag: equal stripes of Colors, with an optional emblem
    HappyFace = 1,  // the victory emoji
    SadFace = 2,    // the defeat emoji
    Cup = 3,        // a trophy in Colors[0]
    Rays = 4,       // a sunburst in Colors[0], fading outwards
    Frame = 5,      // a rounded ring in Colors[0], sliced when drawn larger
    Coin = 6,       // a gold coin with a star
    Gradient = 7,   // a vertical gradient through Colors from the bottom up, worked out per
                    // pixel and dithered, so no bands show when it is stretched over a screen
};

// A figure on a flag, in EmblemColor.
enum class PictureEmblem {
    None = 0,
    Disc = 1,
    Star = 2,
    Cross = 3,        // a centred plus
    NordicCross = 4,  // a cross shifted towards the hoist
    Diamond = 5,
    Triangle = 6,  // a triangle at the hoist
};

// A picture described by a few values. Two descriptions with the same values are one picture.
struct PictureData {
    int Kind = static_cast<int>(PictureKind::Stripes);
    std::vector<engine::Color> Colors;
    bool Vertical = false;  // stripes side by side instead of stacked
    int Emblem = static_cast<int>(PictureEmblem::None);
    engine::Color EmblemColor = engine::Color::White();
    int Width = 96;
    int Height = 64;

    void Fields(engine::FieldVisitor& visitor);
    // The identity of the drawing: equal keys draw equal pictures.
    std::string Key() const;
};

// RGBA8, row 0 at the bottom, straight alpha; border (left, bottom, right, top) for slicing.
struct PictureBitmap {
    int width = 0, height = 0;
    engine::Vector4 border{0};
    std::vector<uint8_t> rgba;
};

PictureBitmap DrawPicture(const PictureData& picture);

// Textures of drawn pictures, made through the UI's texture provider and shared by every user
// of the same picture. Each Acquire is matched by one Release; the texture goes when its last
// user releases it, so a scene that is destroyed leaves none behind.
class PictureTextures {
public:
    static engine::Sprite Acquire(const PictureData& picture);
    static void Release(const engine::Sprite& sprite);
    // Textures held now (tests).
    static int LiveCount();
};

// Puts a drawn picture on the Image of its own object for as long as it lives. Sliced images
// get the picture's border.
class ProceduralImage : public engine::Behaviour {
public:
    std::string_view TypeName() const override { return "ProceduralImage"; }
    void Fields(engine::FieldVisitor& visitor) override;

    const PictureData& Picture() const { return _picture; }
    void SetPicture(const PictureData& picture);

    void Awake() override;
    void OnDestroy() override;

private:
    void Apply();

    PictureData _picture;
    engine::Sprite _sprite;
};

}  // namespace crayon
