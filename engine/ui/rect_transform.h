#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/mathf.h"

namespace engine {

// The rectangle of a UI object, living beside its Transform. The rectangle is laid out inside
// the parent's rectangle by anchors (fractions of the parent), a pivot (a fraction of this
// rectangle), an anchored position (pivot offset from the anchor point) and a size delta (size
// beyond the anchors' span). The layout writes the Transform's local x and y; rotation and
// scale stay the Transform's own. Under a screen-space canvas world units are screen pixels.
class RectTransform : public Component {
public:
    RectTransform();
    ~RectTransform() override;
    std::string_view TypeName() const override { return "RectTransform"; }
    void Fields(FieldVisitor& visitor) override;

    const Vector2& GetAnchorMin() const { return _anchorMin; }
    void SetAnchorMin(const Vector2& v);
    const Vector2& GetAnchorMax() const { return _anchorMax; }
    void SetAnchorMax(const Vector2& v);
    void SetAnchors(const Vector2& min, const Vector2& max);
    const Vector2& GetPivot() const { return _pivot; }
    void SetPivot(const Vector2& v);
    // Follows direct moves of the Transform's local position made since the last layout.
    Vector2 GetAnchoredPosition() const;
    void SetAnchoredPosition(const Vector2& v);
    const Vector2& GetSizeDelta() const { return _sizeDelta; }
    void SetSizeDelta(const Vector2& v);
    // Sets the size along one axis (0 = x, 1 = y) keeping the anchors.
    void SetSizeWithCurrentAnchors(int axis, float size);
    // Stretches to the parent's rectangle with the given insets (left, bottom, right, top).
    void Stretch(const Vector4& insets = Vector4(0));

    Vector3 GetLocalScale() const;
    void SetLocalScale(const Vector3& s);

    // The rectangle in local units: x, y of the bottom-left corner relative to the pivot, width,
    // height.
    Vector4 GetRect() const;
    Vector2 GetSize() const;
    // Corners in world (screen) units: bottom-left, top-left, top-right, bottom-right.
    void GetWorldCorners(Vector3 out[4]) const;
    // Axis-aligned bounds of the world corners: x, y, width, height in pixels.
    Vector4 GetScreenRect() const;
    // True when the screen point lies inside the (possibly rotated) rectangle.
    bool ContainsScreenPoint(const Vector2& point) const;

    // Layout side: recomputes the local position from the parent's rectangle.
    void ApplyLayout();

private:
    // The parent's rectangle, or null. Sizes are asked for many times a frame and each asks the
    // whole chain of parents, so the lookup is remembered for as long as the parent stays the
    // same object and no rectangle anywhere has been made or freed since.
    RectTransform* ParentRect() const;
    Vector2 ParentSize() const;
    Vector2 AnchorReference(const Vector2& parentSize) const;
    void AdoptTransformMove() const;

    Vector2 _anchorMin{0.5f};
    Vector2 _anchorMax{0.5f};
    Vector2 _pivot{0.5f};
    mutable Vector2 _anchoredPosition{0};
    Vector2 _sizeDelta{100};
    // What the last layout wrote, so that direct Transform moves are kept as anchored moves.
    mutable Vector2 _appliedLocal{0};
    mutable Vector2 _appliedReference{0};
    mutable bool _applied = false;
    mutable const Transform* _parentRectOf = nullptr;
    mutable RectTransform* _parentRect = nullptr;
    mutable uint64_t _parentRectStamp = 0;
};

}  // namespace engine
