/*
 * Keeps a slot per finger and turns each frame's touches into enter, exit, press, click and drag
 * calls on UI objects. Step refreshes Input and then runs Process, which looks up the finger's
 * slot, raycasts when needed and passes the slot's event data to Press, then to Release or to
 * ExitAndEnter and Drag. Only a touch that begins takes a slot, so later phases of a finger
 * without one are skipped. Slots outlive their touch, because the next press is compared with the
 * last one.
 */
#include "engine/input/event_system.h"

#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_system.h"

namespace engine {

namespace {
// Compared with the time from one press to the next, so the hold of the first press counts towards
// it.
constexpr double kDoubleClickTime = 0.3;

GameObject* RaycastObject(const Vector2& position) {
    Graphic* hit = UiSystem::Instance().Raycast(position);
    return hit ? &hit->GetGameObject() : nullptr;
}

// Nearest object that is `a` or one of its parents and also `b` or one of b's parents.
GameObject* CommonRoot(GameObject* a, GameObject* b) {
    if (!a || !b) return nullptr;
    for (Transform* t = &a->GetTransform(); t; t = t->GetParent())
        if (b->GetTransform().IsChildOf(*t)) return &t->GetGameObject();
    return nullptr;
}
}  // namespace

EventSystem& EventSystem::Instance() {
    static EventSystem instance;
    return instance;
}

void EventSystem::Reset() {
    _pointers.clear();
    _pointers.reserve(10);
    _dragThreshold = 10;
    _enabled = true;
}

void EventSystem::SetEnabled(bool enabled) {
    // Cancels only on the change from on to off. A finger still held when the system comes back on
    // has no slot in use and is ignored until it is pressed anew.
    if (_enabled && !enabled) CancelAll();
    _enabled = enabled;
}

EventSystem::Pointer* EventSystem::Find(int id) {
    for (Pointer& p : _pointers)
        if (p.inUse && p.id == id) return &p;
    return nullptr;
}

EventSystem::Pointer& EventSystem::Acquire(int id) {
    if (Pointer* p = Find(id)) return *p;
    // The same finger's previous slot keeps its last press for double clicks.
    for (Pointer& p : _pointers)
        if (!p.inUse && p.id == id) {
            p.inUse = true;
            return p;
        }
    for (Pointer& p : _pointers)
        if (!p.inUse) {
            // Taking over another finger's slot wipes its data, so that finger's next press starts
            // again at one click.
            p = Pointer{id, true, PointerEventData{}};
            p.data.pointerId = id;
            return p;
        }
    // Growing the vector can move the slots, so a reference from an earlier Acquire must not be
    // kept past this call.
    _pointers.push_back(Pointer{id, true, PointerEventData{}});
    _pointers.back().data.pointerId = id;
    return _pointers.back();
}

const PointerEventData* EventSystem::GetPointer(int pointerId) const {
    for (const Pointer& p : _pointers)
        if (p.inUse && p.id == pointerId) return &p.data;
    return nullptr;
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    for (const Pointer& p : _pointers)
        if (p.inUse && (pointerId < 0 || p.id == pointerId) && p.data.pointerEnter) return true;
    return false;
}

void EventSystem::Step() {
    Input::BeginFrame();
    // Input has already advanced, so touches and keys stay current while pointer events are off.
    if (_enabled) Process();
}

void EventSystem::Process() {
    for (int i = 0; i < Input::TouchCount(); ++i) {
        const Touch& touch = Input::GetTouch(i);
        bool began = touch.phase == TouchPhase::Began;
        bool released = touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled;
        Pointer* pointer = began ? &Acquire(touch.fingerId) : Find(touch.fingerId);
        if (!pointer) continue;  // pressed while the system was off
        PointerEventData& data = pointer->data;
        // A held finger that has not moved, over UI that has not changed, is over what it was
        // over: no raycast.
        const bool still =
            !began && touch.position == data.position && pointer->raycastVersion == GameObject::WatchedTreeVersion();
        // On a new touch the stored position is left from the slot's earlier use, so no difference
        // is taken.
        data.delta = began ? Vector2(0) : touch.position - data.position;
        data.position = touch.position;
        GameObject* current = still ? data.pointerCurrentRaycast.Get() : RaycastObject(touch.position);
        if (!still) {
            data.pointerCurrentRaycast.Reset(current);
            // Stored before the handlers below run, so a tree change made by one of them leads to
            // a new raycast next frame.
            pointer->raycastVersion = GameObject::WatchedTreeVersion();
        }

        if (began) Press(data, current);
        if (released) {
            // A lifting touch skips Drag, so movement in its last frame cannot begin a drag.
            Release(data, current);
            pointer->inUse = false;
        } else {
            ExitAndEnter(data, current);
            Drag(data);
        }
    }
}

void EventSystem::Press(PointerEventData& data, GameObject* current) {
    data.eligibleForClick = true;
    data.delta = Vector2(0);
    data.dragging = false;
    data.useDragThreshold = true;
    data.pressPosition = data.position;
    if (data.pointerEnter.Get() != current) ExitAndEnter(data, current);

    GameObject* pressed = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(
        current, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
    // An object that handles clicks but not presses still becomes the pressed one, which Release
    // requires for a click.
    if (!pressed) pressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(current);

    double now = Time::UnscaledTime();
    // Presses on one object at 1.00, 1.25 and 1.50 count 1, 2, 3; another at 1.90 comes 0.40 after
    // the last and counts 1 again. This runs after OnPointerDown, which therefore still sees the
    // previous count.
    if (pressed && pressed == data.lastPress.Get() && now - data.clickTime < kDoubleClickTime) ++data.clickCount;
    else data.clickCount = 1;
    data.clickTime = now;

    data.pointerPress.Reset(pressed);
    data.rawPointerPress.Reset(current);
    // The drag target is looked up separately from the pressed object, so a button inside a
    // scrolling parent can take the press while the parent takes the drag.
    GameObject* drag = ExecuteEvents::GetEventHandler<IDragHandler>(current);
    data.pointerDrag.Reset(drag);
    if (drag)
        ExecuteEvents::Execute<IInitializePotentialDragHandler>(
            drag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(data); });
}

void EventSystem::Release(PointerEventData& data, GameObject* current) {
    GameObject* pressed = data.pointerPress.Get();
    ExecuteEvents::Execute<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
    GameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(current);
    // The click goes out only if the click handler found from the release point is the very object
    // that took the press. A child that took the press without handling clicks therefore blocks
    // the click of its parent.
    if (pressed && pressed == clickHandler && data.eligibleForClick)
        ExecuteEvents::Execute<IPointerClickHandler>(pressed, [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
    data.eligibleForClick = false;
    // Remembered for the click count of the next press. It is null if a drag took the press away,
    // so that next press counts 1.
    data.lastPress.Reset(pressed);
    data.pointerPress.Reset();
    data.rawPointerPress.Reset();
    if (data.dragging)
        ExecuteEvents::Execute<IEndDragHandler>(data.pointerDrag.Get(), [&](IEndDragHandler& h) { h.OnEndDrag(data); });
    data.dragging = false;
    data.pointerDrag.Reset();
    // A lifted finger is over nothing.
    ExitAndEnter(data, nullptr);
}

void EventSystem::Drag(PointerEventData& data) {
    GameObject* drag = data.pointerDrag.Get();
    if (!data.IsPointerMoving() || !drag) return;
    if (!data.dragging) {
        Vector2 d = data.pressPosition - data.position;
        float threshold = static_cast<float>(_dragThreshold);
        // Squared lengths spare a square root. With a threshold of 10, an offset of (6, 8) gives
        // 100 and begins the drag, while (6, 7) gives 85 and does not.
        if (!data.useDragThreshold || glm::dot(d, d) >= threshold * threshold) {
            ExecuteEvents::Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(data); });
            data.dragging = true;
        }
    }
    if (!data.dragging) return;
    // A drag taken by another object than the pressed one ends that press without a click.
    if (data.pointerPress.Raw() != data.pointerDrag.Raw()) {
        ExecuteEvents::Execute<IPointerUpHandler>(data.pointerPress.Get(),
                                                  [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
        data.eligibleForClick = false;
        data.pointerPress.Reset();
        data.rawPointerPress.Reset();
    }
    ExecuteEvents::Execute<IDragHandler>(drag, [&](IDragHandler& h) { h.OnDrag(data); });
}

// Moves the hover from the old object to the new one, leaving shared parents alone. Going from
// A/B/C to A/D exits C, then B, and enters D; A gets neither call. Without a common root both
// walks run to the top of their trees. The stored object changes between the walks, so exit
// handlers still see the old one.
void EventSystem::ExitAndEnter(PointerEventData& data, GameObject* newEnter) {
    GameObject* old = data.pointerEnter.Get();
    if (old == newEnter) return;
    GameObject* root = CommonRoot(old, newEnter);
    for (Transform* t = old ? &old->GetTransform() : nullptr; t && &t->GetGameObject() != root; t = t->GetParent())
        ExecuteEvents::Execute<IPointerExitHandler>(&t->GetGameObject(),
                                                    [&](IPointerExitHandler& h) { h.OnPointerExit(data); });
    data.pointerEnter.Reset(newEnter);
    for (Transform* t = newEnter ? &newEnter->GetTransform() : nullptr; t && &t->GetGameObject() != root;
         t = t->GetParent())
        ExecuteEvents::Execute<IPointerEnterHandler>(&t->GetGameObject(),
                                                     [&](IPointerEnterHandler& h) { h.OnPointerEnter(data); });
}

void EventSystem::CancelAll() {
    for (Pointer& p : _pointers) {
        if (!p.inUse) continue;
        // Ends the press as a lift over empty space would: pointer up, end-drag if dragging, then
        // exits.
        Release(p.data, nullptr);
        p.inUse = false;
    }
}

}  // namespace engine
