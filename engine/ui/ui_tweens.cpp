/*
 * Builds tweens that animate one property of a UI component through its public getter and setter.
 * Each function hands Tween::To the component as target, a lambda that reads the current value,
 * one that writes the next, and the end and duration. The lambdas run after the function has
 * returned, so they capture the component's pointer and the snapping flag by value, never the
 * reference parameter or a local by reference.
 */
#include "engine/ui/ui_tweens.h"

#include <cmath>

#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace engine::UiTweens {

namespace {
// std::nearbyint follows the current rounding mode; in the default one, halves go to the even
// neighbour, so 2.5 becomes 2 and 3.5 becomes 4.
Vector2 Snap(Vector2 v, bool snapping) { return snapping ? Vector2(std::nearbyint(v.x), std::nearbyint(v.y)) : v; }
float Snap(float v, bool snapping) { return snapping ? std::nearbyint(v) : v; }
}  // namespace

// The type is written engine::Color because inside UiTweens the plain name Color finds this
// function.
Tween Color(Graphic& graphic, const engine::Color& end, float duration) {
    Graphic* g = &graphic;
    return Tween::To<engine::Color>(
        g, [g] { return g->GetColor(); }, [g](engine::Color c) { g->SetColor(c); }, end, duration);
}

Tween Fade(Graphic& graphic, float endAlpha, float duration) {
    Graphic* g = &graphic;
    return Tween::To<float>(
        g, [g] { return g->GetAlpha(); }, [g](float a) { g->SetAlpha(a); }, endAlpha, duration);
}

Tween Fade(CanvasGroup& group, float endAlpha, float duration) {
    CanvasGroup* g = &group;
    return Tween::To<float>(
        g, [g] { return g->GetAlpha(); }, [g](float a) { g->SetAlpha(a); }, endAlpha, duration);
}

Tween AnchorPos(RectTransform& rect, const Vector2& end, float duration, bool snapping) {
    RectTransform* r = &rect;
    return Tween::To<Vector2>(
        r, [r] { return r->GetAnchoredPosition(); },
        [r, snapping](Vector2 v) { r->SetAnchoredPosition(Snap(v, snapping)); }, end, duration);
}

Tween AnchorPosX(RectTransform& rect, float end, float duration, bool snapping) {
    RectTransform* r = &rect;
    return Tween::To<float>(
        r, [r] { return r->GetAnchoredPosition().x; },
        [r, snapping](float x) {
            // The y is read afresh at each write, not captured, so a tween moving y at the same
            // time keeps its progress. Snapping rounds x alone.
            r->SetAnchoredPosition({Snap(x, snapping), r->GetAnchoredPosition().y});
        },
        end, duration);
}

Tween AnchorPosY(RectTransform& rect, float end, float duration, bool snapping) {
    RectTransform* r = &rect;
    return Tween::To<float>(
        r, [r] { return r->GetAnchoredPosition().y; },
        [r, snapping](float y) {
            r->SetAnchoredPosition({r->GetAnchoredPosition().x, Snap(y, snapping)});
        },
        end, duration);
}

Tween SizeDelta(RectTransform& rect, const Vector2& end, float duration, bool snapping) {
    RectTransform* r = &rect;
    return Tween::To<Vector2>(
        r, [r] { return r->GetSizeDelta(); }, [r, snapping](Vector2 v) { r->SetSizeDelta(Snap(v, snapping)); }, end,
        duration);
}

Tween FillAmount(Image& image, float end, float duration) {
    Image* i = &image;
    return Tween::To<float>(
        i, [i] { return i->GetFillAmount(); }, [i](float v) { i->SetFillAmount(v); }, end, duration);
}

}  // namespace engine::UiTweens
