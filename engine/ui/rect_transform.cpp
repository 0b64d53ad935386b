/*
 * Places a rectangle relative to its parent's and writes the position into the object's Transform.
 * The position is a reference point in the parent plus the anchored position; the size is the
 * anchors' share of the parent's size plus the size delta. Code may also move the Transform
 * directly, so such a move is first taken over into the anchored position. Sizes are worked out on
 * demand through the parents, while positions change only when ApplyLayout runs on that rectangle.
 */
#include "engine/ui/rect_transform.h"

#include <algorithm>

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"

namespace engine {

namespace {
// Moves on whenever a rectangle is made or freed, which is what can change the answer of a
// parent's GetComponent<RectTransform>() while the parent stays the same object.
uint64_t g_rectStamp = 1;
}  // namespace

RectTransform::RectTransform() { ++g_rectStamp; }
RectTransform::~RectTransform() { ++g_rectStamp; }

// Works on the stored members only: values changed here do not reach the Transform until the next
// ApplyLayout.
void RectTransform::Fields(FieldVisitor& visitor) {
    visitor.Visit("anchorMin", _anchorMin);
    visitor.Visit("anchorMax", _anchorMax);
    visitor.Visit("pivot", _pivot);
    visitor.Visit("anchoredPosition", _anchoredPosition);
    visitor.Visit("sizeDelta", _sizeDelta);
}

void RectTransform::SetAnchorMin(const Vector2& v) {
    AdoptTransformMove();
    if (_anchorMin != v) GameObject::NoteTreeChanged();
    _anchorMin = v;
    ApplyLayout();
}
void RectTransform::SetAnchorMax(const Vector2& v) {
    AdoptTransformMove();
    if (_anchorMax != v) GameObject::NoteTreeChanged();
    _anchorMax = v;
    ApplyLayout();
}
// Sets both anchors before one layout, so the rectangle is never placed with one new and one old
// anchor.
void RectTransform::SetAnchors(const Vector2& min, const Vector2& max) {
    AdoptTransformMove();
    if (_anchorMin != min || _anchorMax != max) GameObject::NoteTreeChanged();
    _anchorMin = min;
    _anchorMax = max;
    ApplyLayout();
}
void RectTransform::SetPivot(const Vector2& v) {
    AdoptTransformMove();
    if (_pivot != v) GameObject::NoteTreeChanged();
    _pivot = v;
    ApplyLayout();
}
Vector2 RectTransform::GetAnchoredPosition() const {
    AdoptTransformMove();
    return _anchoredPosition;
}
void RectTransform::SetAnchoredPosition(const Vector2& v) {
    _anchoredPosition = v;
    // Makes ApplyLayout skip its adoption step; otherwise a direct move of the Transform not yet
    // taken over would replace the value just set.
    _applied = false;
    ApplyLayout();
}
void RectTransform::SetSizeDelta(const Vector2& v) {
    AdoptTransformMove();
    // A new size moves what is anchored inside: the raycast targets' cache lays out again.
    if (_sizeDelta != v) GameObject::NoteTreeChanged();
    _sizeDelta = v;
    ApplyLayout();
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
    Vector2 parent = ParentSize();
    Vector2 delta = _sizeDelta;
    // GetSize solved for the delta: in a parent 400 wide with anchors 0.25 and 0.75, a width of
    // 300 needs 300 - 400 * 0.5 = 100.
    delta[axis] = size - parent[axis] * (_anchorMax[axis] - _anchorMin[axis]);
    SetSizeDelta(delta);
}

void RectTransform::Stretch(const Vector4& insets) {
    AdoptTransformMove();
    GameObject::NoteTreeChanged();
    _anchorMin = Vector2(0);
    _anchorMax = Vector2(1);
    _sizeDelta = Vector2(-(insets.x + insets.z), -(insets.y + insets.w));
    // With the pivot p the anchored offset is left·(1 − p) − right·p on each axis.
    _anchoredPosition =
        Vector2(insets.x * (1 - _pivot.x) - insets.z * _pivot.x, insets.y * (1 - _pivot.y) - insets.w * _pivot.y);
    _applied = false;
    ApplyLayout();
}

Vector3 RectTransform::GetLocalScale() const { return GetTransform().GetLocalScale(); }
void RectTransform::SetLocalScale(const Vector3& s) { GetTransform().SetLocalScale(s); }

RectTransform* RectTransform::ParentRect() const {
    const Transform* parent = GetTransform().GetParent();
    // The cached answer, null included, holds while the parent is the same and no rectangle has
    // been made or freed anywhere. A requested destruction does not move the stamp until the
    // destructor runs, hence the separate check.
    if (parent == _parentRectOf && _parentRectStamp == g_rectStamp &&
        !(_parentRect && _parentRect->IsDestroyRequested()))
        return _parentRect;
    _parentRectOf = parent;
    _parentRectStamp = g_rectStamp;
    _parentRect = parent ? parent->GetGameObject().GetComponent<RectTransform>() : nullptr;
    return _parentRect;
}

Vector2 RectTransform::ParentSize() const {
    RectTransform* rect = ParentRect();
    return rect ? rect->GetSize() : Vector2(0);
}

Vector2 RectTransform::AnchorReference(const Vector2& parentSize) const {
    RectTransform* parentRect = ParentRect();
    // The parent's local origin is its pivot, so its lower left corner is at minus pivot times
    // size: -100 for a width of 200 and a pivot of 0.5.
    Vector2 parentMin = parentRect ? -parentRect->_pivot * parentSize : Vector2(0);
    Vector2 anchorAtPivot = _anchorMin + (_anchorMax - _anchorMin) * _pivot;
    return parentMin + parentSize * anchorAtPivot;
}

Vector2 RectTransform::GetSize() const { return ParentSize() * (_anchorMax - _anchorMin) + _sizeDelta; }

Vector4 RectTransform::GetRect() const {
    Vector2 size = GetSize();
    return {-_pivot.x * size.x, -_pivot.y * size.y, size.x, size.y};
}

void RectTransform::AdoptTransformMove() const {
    if (!_applied) return;
    Vector3 local = GetTransform().GetLocalPosition();
    Vector2 now(local.x, local.y);
    if (now != _appliedLocal) {
        // Uses the reference of the last layout, since the move started from there: with reference
        // 50 and offset 10 the Transform was put at 60, and a move to 75 makes the offset 25.
        _anchoredPosition = now - _appliedReference;
        _appliedLocal = now;
    }
}

void RectTransform::ApplyLayout() {
    AdoptTransformMove();
    Vector2 reference = AnchorReference(ParentSize());
    Vector2 target = reference + _anchoredPosition;
    Transform& t = GetTransform();
    Vector3 local = t.GetLocalPosition();
    // Writes only on a difference, and keeps z, which the layout does not control.
    if (local.x != target.x || local.y != target.y) t.SetLocalPosition({target.x, target.y, local.z});
    _appliedLocal = target;
    _appliedReference = reference;
    _applied = true;
}

// The order is lower left, upper left, upper right, lower right in local space, unlike the quads
// of Image::AddLocalQuad, which go to the lower right second.
void RectTransform::GetWorldCorners(Vector3 out[4]) const {
    Vector4 r = GetRect();
    const Transform& t = GetTransform();
    out[0] = t.TransformPoint({r.x, r.y, 0});
    out[1] = t.TransformPoint({r.x, r.y + r.w, 0});
    out[2] = t.TransformPoint({r.x + r.z, r.y + r.w, 0});
    out[3] = t.TransformPoint({r.x + r.z, r.y, 0});
}

// These are the bounds of the transformed corners, so a turned rectangle gets a larger box than it
// covers.
Vector4 RectTransform::GetScreenRect() const {
    Vector3 c[4];
    GetWorldCorners(c);
    float minX = c[0].x, maxX = c[0].x, minY = c[0].y, maxY = c[0].y;
    for (int i = 1; i < 4; ++i) {
        minX = std::min(minX, c[i].x);
        maxX = std::max(maxX, c[i].x);
        minY = std::min(minY, c[i].y);
        maxY = std::max(maxY, c[i].y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

bool RectTransform::ContainsScreenPoint(const Vector2& point) const {
    Vector3 scale = GetTransform().GetLossyScale();
    if (scale.x == 0 || scale.y == 0) return false;  // collapsed: nothing to hit
    // Testing in local space handles rotation and scale exactly, where GetScreenRect would accept
    // points in the empty corners. Edges count as inside.
    Vector3 local = GetTransform().InverseTransformPoint({point.x, point.y, GetTransform().GetPosition().z});
    Vector4 r = GetRect();
    return local.x >= r.x && local.x <= r.x + r.z && local.y >= r.y && local.y <= r.y + r.w;
}

}  // namespace engine
