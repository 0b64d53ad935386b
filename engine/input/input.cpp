/*
 * Collects raw events and turns them into one consistent input state per frame. Push queues events
 * at any time; BeginFrame clears what lasts a single frame, polls the sources and runs the queue
 * through Apply. A finger, button or key goes down or up at most once per frame, and its further
 * events wait in a deferred list, in order, so quick taps are not lost. The state is static and
 * unlocked, so calls have to come from one thread.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <cassert>

#include "engine/core/time.h"

namespace engine {

Input::State Input::s;

// Room set aside up front lets frames within these sizes run without allocating.
Input::State::State() {
    touches.reserve(16);
    pending.reserve(64);
    processing.reserve(64);
    deferred.reserve(64);
    deferredIds.reserve(16);
    changedIds.reserve(16);
    ignoredFingers.reserve(16);
}

namespace {
using Kind = RawInputEvent::Kind;

bool IsPointer(Kind k) {
    return k == Kind::PointerDown || k == Kind::PointerMove || k == Kind::PointerUp || k == Kind::PointerCancel;
}
bool IsMouse(Kind k) { return k == Kind::MouseDown || k == Kind::MouseUp || k == Kind::MouseMove; }

// One key space for deferral: fingers, mouse buttons and keys do not collide.
int ChannelOf(const RawInputEvent& e) {
    if (IsPointer(e.kind)) return e.id;
    // Button 0 becomes -1001 and button 2 becomes -1003, while key 97 becomes -2097. Moves have a
    // channel of their own, so they never wait behind a button.
    if (IsMouse(e.kind)) return e.kind == Kind::MouseMove ? -1000 : -1001 - e.id;
    return -2000 - e.id;
}

bool Contains(const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }
}  // namespace

const Touch& Input::GetTouch(int index) {
    // The returned reference holds only until the next BeginFrame or Reset, which rebuild the
    // list.
    assert(index >= 0 && index < TouchCount() && "Input::GetTouch index out of range");
    return s.touches[static_cast<size_t>(index)];
}

bool Input::GetMouseButton(int b) { return b >= 0 && b < kMouseButtons && s.mouseHeld[b]; }
bool Input::GetMouseButtonDown(int b) { return b >= 0 && b < kMouseButtons && s.mouseDown[b]; }
bool Input::GetMouseButtonUp(int b) { return b >= 0 && b < kMouseButtons && s.mouseUp[b]; }

static int KeyIndex(KeyCode key) {
    int k = static_cast<int>(key);
    // Rejects KeyCode::None and anything past the arrays. The 512 repeats Input::kKeys, which is
    // private to the class, so both must change together.
    return k > 0 && k < 512 ? k : -1;
}
bool Input::GetKey(KeyCode key) {
    int k = KeyIndex(key);
    return k >= 0 && s.keyHeld[k];
}
bool Input::GetKeyDown(KeyCode key) {
    int k = KeyIndex(key);
    return k >= 0 && s.keyDown[k];
}
bool Input::GetKeyUp(KeyCode key) {
    int k = KeyIndex(key);
    return k >= 0 && s.keyUp[k];
}

void Input::SetCursorVisible(bool visible) {
    s.cursorVisible = visible;
    // The wish is stored even when no handler is installed, and the handler is called even if the
    // value is unchanged.
    if (s.cursorHandler) s.cursorHandler(visible);
}

void Input::Push(const RawInputEvent& event) {
    // Only the event passed in is observed. The finger events added below are not, because pushing
    // a recorded mouse event again creates them anew.
    if (s.observer) s.observer(event, s.observerContext);
    s.pending.push_back(event);
    // The left mouse button drives finger 0 as well, in the same order as the mouse events.
    if (s.mouseAsTouch && IsMouse(event.kind)) {
        // Moves of a finger that is not down are dropped when applied.
        if (event.kind == Kind::MouseMove) {
            s.pending.push_back({Kind::PointerMove, kMouseFingerId, event.position});
        } else if (event.id == 0) {
            s.pending.push_back(
                {event.kind == Kind::MouseDown ? Kind::PointerDown : Kind::PointerUp, kMouseFingerId, event.position});
        }
    }
}

void Input::AddSource(IInputSource* source) {
    // Null and repeated sources are ignored. The list does not own its sources, so each must be
    // removed before it is destroyed.
    if (source && std::find(s.sources.begin(), s.sources.end(), source) == s.sources.end()) s.sources.push_back(source);
}

void Input::RemoveSource(IInputSource* source) {
    s.sources.erase(std::remove(s.sources.begin(), s.sources.end(), source), s.sources.end());
}

// Also finds a finger lifted earlier in this frame, since such touches stay listed until the next
// BeginFrame.
Touch* Input::FindTouch(int fingerId) {
    for (Touch& t : s.touches)
        if (t.fingerId == fingerId) return &t;
    return nullptr;
}

// Applies one event to this frame's state; false when it has to wait for the next frame
// (its finger, button or key already changed state in this frame).
bool Input::Apply(const RawInputEvent& e) {
    int channel = ChannelOf(e);
    switch (e.kind) {
        case Kind::PointerDown: {
            // Must come before the lookup: a finger lifted in this frame is still listed, and its
            // new press would be dropped as already down.
            if (Contains(s.changedIds, channel)) return false;
            if (FindTouch(e.id)) return true;  // already down
            // Fingers lifted in this frame do not count, so with multi-touch off another finger
            // may take over at once.
            bool othersDown = std::any_of(s.touches.begin(), s.touches.end(), [](const Touch& t) {
                return t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
            });
            if (!s.multiTouch && othersDown) {
                // Remembered until its own lift, so its moves and lift are swallowed even after
                // the first finger is gone.
                if (!Contains(s.ignoredFingers, e.id)) s.ignoredFingers.push_back(e.id);
                return true;
            }
            s.touches.push_back({e.id, e.position, Vector2(0), TouchPhase::Began});
            s.changedIds.push_back(channel);
            return true;
        }
        case Kind::PointerMove: {
            if (Contains(s.ignoredFingers, e.id)) return true;
            Touch* t = FindTouch(e.id);
            if (!t) return true;
            // A move right after the press waits a frame, so the Began touch keeps the position
            // where it was pressed.
            if (Contains(s.changedIds, channel)) return false;
            if (t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) return true;
            // Moves within a frame add up: from x 10 to 14 and then 12 gives 4 - 2 = 2. Moves do
            // not mark the channel as changed, so any number of them and a lift fit in one frame.
            t->deltaPosition += e.position - t->position;
            t->position = e.position;
            if (t->deltaPosition != Vector2(0)) t->phase = TouchPhase::Moved;
            return true;
        }
        case Kind::PointerUp:
        case Kind::PointerCancel: {
            if (auto it = std::find(s.ignoredFingers.begin(), s.ignoredFingers.end(), e.id);
                it != s.ignoredFingers.end()) {
                s.ignoredFingers.erase(it);
                return true;
            }
            Touch* t = FindTouch(e.id);
            if (!t) return true;
            if (Contains(s.changedIds, channel)) return false;
            t->deltaPosition += e.position - t->position;
            t->position = e.position;
            t->phase = e.kind == Kind::PointerUp ? TouchPhase::Ended : TouchPhase::Canceled;
            s.changedIds.push_back(channel);
            return true;
        }
        case Kind::MouseMove: s.mousePosition = e.position; return true;
        case Kind::MouseDown:
        case Kind::MouseUp: {
            // Returning true drops the event; false would queue it again every frame.
            if (e.id < 0 || e.id >= kMouseButtons) return true;
            if (Contains(s.changedIds, channel)) return false;
            s.mousePosition = e.position;
            bool down = e.kind == Kind::MouseDown;
            if (s.mouseHeld[e.id] == down) return true;
            s.mouseHeld[e.id] = down;
            (down ? s.mouseDown : s.mouseUp)[e.id] = true;
            s.changedIds.push_back(channel);
            return true;
        }
        case Kind::KeyDown:
        case Kind::KeyUp: {
            if (e.id <= 0 || e.id >= kKeys) return true;
            bool down = e.kind == Kind::KeyDown;
            // Tested before the channel, so a repeat in the frame of the press is dropped and does
            // not start a deferral.
            if (s.keyHeld[e.id] == down) return true;  // key repeat, or a release never pressed
            if (Contains(s.changedIds, channel)) return false;
            s.keyHeld[e.id] = down;
            (down ? s.keyDown : s.keyUp)[e.id] = true;
            s.changedIds.push_back(channel);
            return true;
        }
    }
    return true;
}

void Input::BeginFrame() {
    // Lifted fingers are gone; the rest stand still until an event moves them.
    s.touches.erase(
        std::remove_if(s.touches.begin(), s.touches.end(),
                       [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; }),
        s.touches.end());
    for (Touch& t : s.touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = Vector2(0);
    }
    // Only the pressed and released flags are cleared; the held flags last until the opposite
    // event arrives.
    std::fill(std::begin(s.mouseDown), std::end(s.mouseDown), false);
    std::fill(std::begin(s.mouseUp), std::end(s.mouseUp), false);
    std::fill(std::begin(s.keyDown), std::end(s.keyDown), false);
    std::fill(std::begin(s.keyUp), std::end(s.keyUp), false);
    s.changedIds.clear();
    s.deferredIds.clear();

    double now = Time::GetClock().Now();
    // Polled before the queue is read, so events due now take effect in this frame. Indexing copes
    // with a Poll that adds a source, which could invalidate iterators.
    for (size_t i = 0; i < s.sources.size(); ++i) s.sources[i]->Poll(now);

    // Events held back last frame come first, then what arrived since.
    s.processing.swap(s.deferred);
    s.deferred.clear();
    s.processing.insert(s.processing.end(), s.pending.begin(), s.pending.end());
    s.pending.clear();
    for (const RawInputEvent& e : s.processing) {
        int channel = ChannelOf(e);
        // Once one event of a channel waits, its later ones wait too, which keeps their order.
        // Down, up, down of one finger in a single frame plays out as down, then up, then down
        // over three frames.
        if (Contains(s.deferredIds, channel) || !Apply(e)) {
            if (!Contains(s.deferredIds, channel)) s.deferredIds.push_back(channel);
            s.deferred.push_back(e);
        }
    }
    s.processing.clear();
}

void Input::Reset() {
    // The cursor handler is the one thing that survives a reset, as it is installed from outside.
    void (*handler)(bool) = s.cursorHandler;
    s.touches.clear();
    s.pending.clear();
    s.processing.clear();
    s.deferred.clear();
    s.deferredIds.clear();
    s.changedIds.clear();
    s.ignoredFingers.clear();
    // Sources that are still alive are no longer polled and have to be added again.
    s.sources.clear();
    s.observer = nullptr;
    s.observerContext = nullptr;
    s.multiTouch = true;
    s.mouseAsTouch = true;
    s.mousePosition = Vector2(0);
    std::fill(std::begin(s.mouseHeld), std::end(s.mouseHeld), false);
    std::fill(std::begin(s.mouseDown), std::end(s.mouseDown), false);
    std::fill(std::begin(s.mouseUp), std::end(s.mouseUp), false);
    std::fill(std::begin(s.keyHeld), std::end(s.keyHeld), false);
    std::fill(std::begin(s.keyDown), std::end(s.keyDown), false);
    std::fill(std::begin(s.keyUp), std::end(s.keyUp), false);
    s.cursorVisible = true;
    s.cursorHandler = handler;
}

}  // namespace engine
