/*
 * Supplies the behaviour graphics share: field visiting, rectangle hit tests, the final colour and
 * the optional clip around drawing.
 */
#include "engine/ui/graphic.h"

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/render/draw_list_2d.h"
#include "engine/ui/rect_transform.h"

namespace engine {

void Graphic::Fields(FieldVisitor& visitor) {
    visitor.Visit("color", _color);
    visitor.Visit("raycastTarget", _raycastTarget);
    visitor.Visit("maskable", _maskable);
}

RectTransform* Graphic::GetRectTransform() const { return GetGameObject().GetComponent<RectTransform>(); }

bool Graphic::Raycast(const Vector2& screenPoint) const {
    RectTransform* rect = GetRectTransform();
    return rect && rect->ContainsScreenPoint(screenPoint);
}

bool Graphic::OpaqueScreenRect(const UiDrawContext&, Vector4&) const { return false; }

Color Graphic::FinalColor(const UiDrawContext& context) const {
    Color c = _color * _tint;
    // Alpha 0.8 with a white tint under a context alpha of 0.5 ends at 0.4.
    c.a *= context.alpha;
    return c;
}

// A true result obliges the caller to pop the clip rectangle once after drawing, as
// Image::Populate does.
bool Graphic::BeginClip(DrawList2D& list, const UiDrawContext& context) const {
    if (!context.clip || !_maskable) return false;
    list.PushClipRect(context.clipRect);
    return true;
}

}  // namespace engine
