#pragma once

#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/pointer_events.h"

namespace engine {

// Turns this frame's touches into pointer events on the UI: each pointer is raycast over the
// canvases (topmost graphic that takes raycasts) and the events go to the first object up from
// the hit that handles them. Per press: enter, down, then on movement enter/exit and, once the
// pointer has travelled the drag threshold from the press, begin-drag and drag; at release up,
// click (when released over the object that took the press), end-drag and exit.
class EventSystem {
public:
    static EventSystem& Instance();
    // Drops every pointer and restores the settings (tests, app start).
    void Reset();

    // Pixels a press must travel before a drag begins; 10 by default.
    int GetPixelDragThreshold() const { return _dragThreshold; }
    void SetPixelDragThreshold(int pixels) { _dragThreshold = pixels < 0 ? 0 : pixels; }
    bool IsEnabled() const { return _enabled; }
    void SetEnabled(bool enabled);

    // One frame: Input::BeginFrame, then the pointer events. Run at FrameStage::PointerEvents.
    void Step();
    // The pointer events alone, from Input's current touches.
    void Process();

    // Whether the pointer (any when -1) is over a UI object that takes raycasts.
    bool IsPointerOverGameObject(int pointerId = -1) const;
    // The state of a pointer that is down, or null.
    const PointerEventData* GetPointer(int pointerId) const;

private:
    struct Pointer {
        int id = 0;
        bool inUse = false;
        PointerEventData data;
        // GameObject::WatchedTreeVersion() of the last raycast at data.position (0: none yet).
        uint64_t raycastVersion = 0;
    };
    Pointer& Acquire(int id);
    Pointer* Find(int id);
    void Press(PointerEventData& data, GameObject* current);
    void Release(PointerEventData& data, GameObject* current);
    void Drag(PointerEventData& data);
    void ExitAndEnter(PointerEventData& data, GameObject* newEnter);
    void CancelAll();

    std::vector<Pointer> _pointers;
    int _dragThreshold = 10;
    bool _enabled = true;
};

}  // namespace engine
