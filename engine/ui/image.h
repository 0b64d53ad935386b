#pragma once

#include "engine/ui/graphic.h"
#include "engine/ui/sprite.h"

namespace engine {

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };
// Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial360: 0 bottom, 1 right,
// 2 top, 3 left.
enum class FillOrigin { Bottom = 0, Right = 1, Top = 2, Left = 3 };

// A sprite (or a plain rectangle) drawn in its rectangle, optionally sliced or partly filled.
class Image : public Graphic {
public:
    std::string_view TypeName() const override { return "Image"; }
    void Fields(FieldVisitor& visitor) override;

    const Sprite& GetSprite() const { return _sprite; }
    void SetSprite(const Sprite& sprite) { _sprite = sprite; }
    ImageType GetType() const { return _type; }
    void SetType(ImageType type) { _type = type; }

    FillMethod GetFillMethod() const { return _fillMethod; }
    void SetFillMethod(FillMethod method) { _fillMethod = method; }
    // For horizontal and vertical fills 0 fills from the left (bottom), 1 from the right (top).
    int GetFillOrigin() const { return _fillOrigin; }
    void SetFillOrigin(int origin) { _fillOrigin = origin; }
    float GetFillAmount() const { return _fillAmount; }
    void SetFillAmount(float amount) { _fillAmount = Mathf::Clamp01(amount); }
    bool GetFillClockwise() const { return _fillClockwise; }
    void SetFillClockwise(bool value) { _fillClockwise = value; }
    // Sprite pixels per canvas unit for the borders of a sliced image.
    void SetPixelsPerUnit(float value) { _pixelsPerUnit = value > 0 ? value : 1; }

    void Populate(DrawList2D& list, const UiDrawContext& context) override;
    // A plain (untextured) simple or sliced image at full alpha, axis-aligned on screen: a
    // panel's background, or one band of it.
    bool OpaqueScreenRect(const UiDrawContext& context, Vector4& screenRect) const override;

private:
    // Sprite-less images are plain colour, opaque at full alpha; sprites may hold any alpha.
    bool IsOpaque(const Color& finalColor) const { return finalColor.a >= 1 && (!_sprite.IsSet() || _sprite.opaque); }
    void AddLocalQuad(DrawList2D& list, const Vector4& rect, const Vector4& uv, const Color& color) const;
    void AddSliced(DrawList2D& list, const Vector4& rect, const Sprite& sprite, const Color& color) const;
    void AddFilled(DrawList2D& list, const Vector4& rect, const Vector4& uv, const Color& color) const;

    Sprite _sprite;
    ImageType _type = ImageType::Simple;
    FillMethod _fillMethod = FillMethod::Horizontal;
    int _fillOrigin = 0;
    float _fillAmount = 1;
    bool _fillClockwise = true;
    float _pixelsPerUnit = 1;
};

}  // namespace engine
