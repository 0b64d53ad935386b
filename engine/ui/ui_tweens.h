#pragma once

#include "engine/core/mathf.h"
#include "engine/tween/tween.h"

namespace engine {

class CanvasGroup;
class Graphic;
class Image;
class RectTransform;

// Tweens of UI properties. Each tween's target is the component it changes (the graphic, the
// group, the rect transform or the image; never its game object), so Tweens::Kill(&component)
// stops them and a destroyed component ends them without their touching it again. Start values
// are read at the first update; SetRelative() makes the end an offset from them.
namespace UiTweens {

// Colour and alpha of an image or a text.
Tween Color(Graphic& graphic, const engine::Color& end, float duration);
Tween Fade(Graphic& graphic, float endAlpha, float duration);

// The alpha of everything under a canvas group.
Tween Fade(CanvasGroup& group, float endAlpha, float duration);

// Anchored position, whole or one axis. `snapping` rounds every applied coordinate.
Tween AnchorPos(RectTransform& rect, const Vector2& end, float duration, bool snapping = false);
Tween AnchorPosX(RectTransform& rect, float end, float duration, bool snapping = false);
Tween AnchorPosY(RectTransform& rect, float end, float duration, bool snapping = false);

// Size relative to the anchors.
Tween SizeDelta(RectTransform& rect, const Vector2& end, float duration, bool snapping = false);

// How much of a filled image is shown (clamped to [0, 1] by the image).
Tween FillAmount(Image& image, float end, float duration);

}  // namespace UiTweens

}  // namespace engine
