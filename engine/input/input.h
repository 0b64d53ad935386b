#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/mathf.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// One finger as of this frame. Positions are pixels from the bottom-left of the screen.
struct Touch {
    int fingerId = 0;
    Vector2 position{0};
    Vector2 deltaPosition{0};  // since the previous frame
    TouchPhase phase = TouchPhase::Began;
};

// Keys by the usual engine values (letters and digits are their lower-case ASCII codes).
enum class KeyCode : int {
    None = 0,
    Backspace = 8,
    Tab = 9,
    Return = 13,
    Escape = 27,  // also the device's back key
    Space = 32,
    Alpha0 = 48,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    BackQuote = 96,
    A = 97,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Delete = 127,
    UpArrow = 273,
    DownArrow,
    RightArrow,
    LeftArrow,
    F1 = 282,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    LeftShift = 304,
    LeftControl = 306,
};

// What an input source reports; the frame's input state is built from these.
struct RawInputEvent {
    enum class Kind {
        PointerDown,
        PointerMove,
        PointerUp,
        PointerCancel,
        MouseDown,
        MouseUp,
        MouseMove,
        KeyDown,
        KeyUp
    };
    Kind kind = Kind::PointerMove;
    int id = 0;  // finger, mouse button (0 left, 1 right, 2 middle) or key code
    Vector2 position{0};
};

// Something polled at the start of each frame's input (the scripted timeline); it pushes the
// events that are due.
class IInputSource {
public:
    virtual ~IInputSource() = default;
    virtual void Poll(double now) = 0;
};

// The frame's input: touches, the mouse, keys and the system cursor. Sources push raw events
// at any time; BeginFrame (run once a frame before the pointer events) turns what arrived into
// this frame's state. A finger pressed and lifted within one frame is seen as pressed in one
// frame and lifted in the next. On desktop the left mouse button acts as finger 0.
class Input {
public:
    static constexpr int kMouseFingerId = 0;

    // Touches
    static int TouchCount() { return static_cast<int>(s.touches.size()); }
    static const Touch& GetTouch(int index);
    // Off: only the first finger down counts until it is lifted.
    static bool MultiTouchEnabled() { return s.multiTouch; }
    static void SetMultiTouchEnabled(bool enabled) { s.multiTouch = enabled; }
    static bool SimulateTouchWithMouse() { return s.mouseAsTouch; }
    static void SetSimulateTouchWithMouse(bool enabled) { s.mouseAsTouch = enabled; }

    // Mouse
    static Vector2 MousePosition() { return s.mousePosition; }
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);

    // Keys
    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);

    // System cursor. The platform side installs the function that shows or hides it.
    static bool CursorVisible() { return s.cursorVisible; }
    static void SetCursorVisible(bool visible);
    static void SetCursorHandler(void (*handler)(bool visible)) { s.cursorHandler = handler; }

    // Sources
    static void Push(const RawInputEvent& event);
    static void AddSource(IInputSource* source);
    static void RemoveSource(IInputSource* source);
    // Sees every event pushed, in order, before it is queued (recording a run's input); one at a
    // time, null to stop.
    using PushObserver = void (*)(const RawInputEvent& event, void* context);
    static void SetPushObserver(PushObserver observer, void* context) {
        s.observer = observer;
        s.observerContext = context;
    }

    // Frame driver side.
    static void BeginFrame();
    // Forgets every state, source and setting (tests, app start).
    static void Reset();

private:
    static constexpr int kMouseButtons = 3;
    static constexpr int kKeys = 512;
    struct State {
        State();
        std::vector<Touch> touches;
        std::vector<RawInputEvent> pending, processing, deferred;
        std::vector<int> deferredIds, changedIds, ignoredFingers;
        std::vector<IInputSource*> sources;
        bool multiTouch = true;
        bool mouseAsTouch = true;
        Vector2 mousePosition{0};
        bool mouseHeld[kMouseButtons] = {}, mouseDown[kMouseButtons] = {}, mouseUp[kMouseButtons] = {};
        bool keyHeld[kKeys] = {}, keyDown[kKeys] = {}, keyUp[kKeys] = {};
        bool cursorVisible = true;
        void (*cursorHandler)(bool) = nullptr;
        PushObserver observer = nullptr;
        void* observerContext = nullptr;
    };
    static bool Apply(const RawInputEvent& event);
    static Touch* FindTouch(int fingerId);
    static State s;
};

}  // namespace engine
