#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/mathf.h"
#include "engine/core/object.h"

namespace engine {

enum class PointerButton { Left, Right, Middle };

// One pointer (a finger, or the mouse acting as one) as the event system sees it. Positions are
// in pixels from the bottom-left of the screen. Copyable, so handlers may keep an event.
struct PointerEventData {
    int pointerId = 0;
    PointerButton button = PointerButton::Left;
    Vector2 position{0};
    Vector2 delta{0};  // movement since the previous frame
    Vector2 pressPosition{0};
    bool dragging = false;
    bool eligibleForClick = false;
    bool useDragThreshold = true;
    int clickCount = 0;
    double clickTime = 0;  // real time of the last click

    ObjectRef<GameObject> pointerCurrentRaycast;  // what the last raycast hit
    ObjectRef<GameObject> pointerEnter;           // the object the pointer is over (has entered)
    ObjectRef<GameObject> pointerPress;           // the object that took the press
    ObjectRef<GameObject> rawPointerPress;        // what was hit at the press, handler or not
    ObjectRef<GameObject> pointerDrag;            // the object that takes drags of this press
    ObjectRef<GameObject> lastPress;              // the object that took the previous press (double clicks)

    bool IsPointerMoving() const { return delta.x != 0 || delta.y != 0; }
};

// Handlers of the pointer events. A component implements the ones it wants; the event system
// delivers each event to every enabled component of the chosen object that implements it.
class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(const PointerEventData& eventData) = 0;
};
class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(const PointerEventData& eventData) = 0;
};
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& eventData) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& eventData) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& eventData) = 0;
};
// Called at the press on the drag target; may switch eventData.useDragThreshold off.
class IInitializePotentialDragHandler {
public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& eventData) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(const PointerEventData& eventData) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(const PointerEventData& eventData) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(const PointerEventData& eventData) = 0;
};

// Delivery helpers shared by the event system and anyone raising events by hand.
namespace ExecuteEvents {

// A component takes events while it is enabled on an active object (plain components always).
inline bool ShouldSend(Component& component) {
    if (component.IsDestroyRequested()) return false;
    if (Behaviour* behaviour = AsBehaviour(&component)) return behaviour->IsActiveAndEnabled();
    return component.GetGameObject().ActiveInHierarchy();
}

template <class Handler>
bool CanHandle(const GameObject& object) {
    for (auto& c : object.Components())
        if (ComponentCast<Handler>(c.get()) && ShouldSend(*c)) return true;
    return false;
}

// Calls fn(handler) on every component of `target` implementing Handler; false when none did.
template <class Handler, class Fn>
bool Execute(GameObject* target, Fn&& fn) {
    if (!target) return false;
    bool any = false;
    auto& components = target->Components();
    for (size_t i = 0; i < components.size(); ++i) {
        Component* c = components[i].get();
        auto* handler = ComponentCast<Handler>(c);
        if (!handler || !ShouldSend(*c)) continue;
        any = true;
        fn(*handler);
    }
    return any;
}

// The object itself or its nearest parent that can handle the event; null when none.
template <class Handler>
GameObject* GetEventHandler(GameObject* start) {
    for (Transform* t = start ? &start->GetTransform() : nullptr; t; t = t->GetParent())
        if (CanHandle<Handler>(t->GetGameObject())) return &t->GetGameObject();
    return nullptr;
}

// Delivers to the first object up from `start` that handles the event; returns it or null.
template <class Handler, class Fn>
GameObject* ExecuteHierarchy(GameObject* start, Fn&& fn) {
    GameObject* target = GetEventHandler<Handler>(start);
    if (target) Execute<Handler>(target, fn);
    return target;
}

}  // namespace ExecuteEvents

}  // namespace engine
