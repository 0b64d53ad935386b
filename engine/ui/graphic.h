#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/mathf.h"

namespace engine {

class DrawList2D;
class RectTransform;

// What the walk over a canvas hands to each graphic.
struct UiDrawContext {
    float alpha = 1;  // product of the alpha groups above
    bool clip = false;
    Vector4 clipRect{0};  // x, y, width, height in pixels
};

// Something drawn in a rectangle of the UI: an image or a text. Its colour is multiplied by
// the tint of a button transition and by the alpha groups above it.
class Graphic : public Behaviour {
public:
    void Fields(FieldVisitor& visitor) override;

    const Color& GetColor() const { return _color; }
    void SetColor(const Color& color) { _color = color; }
    float GetAlpha() const { return _color.a; }
    void SetAlpha(float alpha) { _color.a = alpha; }
    // Multiplier set by selectables (pressed, disabled, ...); white by default.
    const Color& GetTint() const { return _tint; }
    void SetTint(const Color& tint) { _tint = tint; }

    // Whether raycasts (pointer input) can hit this graphic.
    bool IsRaycastTarget() const { return _raycastTarget; }
    void SetRaycastTarget(bool value) {
        _raycastTarget = value;
        GameObject::NoteTreeChanged();
    }
    // Whether masks above clip this graphic.
    bool IsMaskable() const { return _maskable; }
    void SetMaskable(bool value) {
        _maskable = value;
        GameObject::NoteTreeChanged();
    }

    RectTransform* GetRectTransform() const;

    // Appends this graphic's geometry; the context's clip is applied by the graphic.
    virtual void Populate(DrawList2D& list, const UiDrawContext& context) = 0;
    // True when the graphic, drawn now in this context, paints every pixel of an axis-aligned
    // screen rectangle fully opaquely; that rectangle (x, y, width, height in pixels, clipped
    // as the graphic is) goes to `screenRect`. Nothing drawn before it shows there. False
    // unless a graphic knows better.
    virtual bool OpaqueScreenRect(const UiDrawContext& context, Vector4& screenRect) const;
    // True when the screen point hits the graphic (its rectangle by default).
    virtual bool Raycast(const Vector2& screenPoint) const;

protected:
    Color FinalColor(const UiDrawContext& context) const;
    // Pushes the clip of the context when this graphic is maskable; returns whether it did.
    bool BeginClip(DrawList2D& list, const UiDrawContext& context) const;

    Color _color = Color::White();
    Color _tint = Color::White();
    bool _raycastTarget = true;
    bool _maskable = true;
};

}  // namespace engine
