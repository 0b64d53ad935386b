#pragma once

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/mathf.h"

namespace engine {

class Canvas;
class RectTransform;
class Scene;
class Transform;

// Short ways to make UI objects in code (tests, generated screens). Every UI object carries a
// RectTransform beside its Transform.
namespace UiBuilder {

// A root (or nested) canvas; the reference resolution defaults to 1080 x 1920 portrait.
Canvas& CreateCanvas(Scene& scene, std::string name, int sortingOrder = 0, Transform* parent = nullptr);
// A UI object under `parent` with its rectangle: anchors both at `anchor`, pivot at the centre.
GameObject& CreateElement(Scene& scene, std::string name, Transform& parent,
                          const Vector2& anchoredPosition = Vector2(0), const Vector2& size = Vector2(100),
                          const Vector2& anchor = Vector2(0.5f));
// The object's RectTransform, added when missing.
RectTransform& EnsureRect(GameObject& object);

}  // namespace UiBuilder

}  // namespace engine
