/*
 * Builds game objects that carry a RectTransform from the start, so that layout finds a rectangle
 * on them.
 */
#include "engine/ui/ui_builder.h"

#include "engine/core/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace engine::UiBuilder {

RectTransform& EnsureRect(GameObject& object) {
    if (RectTransform* rect = object.GetComponent<RectTransform>()) return *rect;
    return object.AddComponent<RectTransform>();
}

Canvas& CreateCanvas(Scene& scene, std::string name, int sortingOrder, Transform* parent) {
    GameObject& go = scene.CreateGameObject(std::move(name), parent);
    RectTransform& rect = go.AddComponent<RectTransform>();
    // A root canvas needs no stretching: UiSystem::LayoutRootCanvas sets its anchors, size and
    // position from the screen on each walk.
    if (parent) rect.Stretch();
    Canvas& canvas = go.AddComponent<Canvas>();
    canvas.SetSortingOrder(sortingOrder);
    return canvas;
}

GameObject& CreateElement(Scene& scene, std::string name, Transform& parent, const Vector2& anchoredPosition,
                          const Vector2& size, const Vector2& anchor) {
    GameObject& go = scene.CreateGameObject(std::move(name), &parent);
    RectTransform& rect = go.AddComponent<RectTransform>();
    // With both anchors at one point, the size delta is the element's own size and does not grow
    // with the parent.
    rect.SetAnchors(anchor, anchor);
    rect.SetSizeDelta(size);
    rect.SetAnchoredPosition(anchoredPosition);
    return go;
}

}  // namespace engine::UiBuilder
